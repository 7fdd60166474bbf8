// JSON texts of the tools' reports: strings escaped, and numbers that JSON can hold (a value
// that is no finite number is written as null).
#pragma once

#include <string>

namespace kvtool {

std::string JsonString(const std::string& s);
// "%.10g", or null for NaN and infinities.
std::string JsonNumber(double v);

}  // namespace kvtool
