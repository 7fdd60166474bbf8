// Numbers as kvhost reads them from its command line and its scripts: decimal digits only, with
// a point and decimals where a fraction may be given and a sign where a value may be negative;
// no exponent, no hexadecimal, no blanks, no "inf" or "nan".
#pragma once

#include <string>

namespace kvhost {

// [sign] digits [. [digits]] or [sign] . digits (the sign only when signAllowed); false for
// anything else and for a value beyond the double range.
bool ParseDecimal(const std::string& text, bool signAllowed, double* out);

// Digits only, of a value within [lo, hi].
bool ParseWholeNumber(const std::string& text, long long lo, long long hi, long long* out);

}  // namespace kvhost
