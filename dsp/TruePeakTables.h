#pragma once
// Interpolation filters of the true-peak detector, stored so that phase p of an F-fold
// oversampling uses h[p], h[p + F], h[p + 2F], ...

constexpr int kTruePeakTaps = 48;

// The fourfold polyphase filter of the ITU-R BS.1770 true-peak method.
extern const double kTruePeakTable4x[kTruePeakTaps];
// The system's own twofold filter; each of its two phases has unity gain after normalisation.
extern const double kTruePeakTable2x[kTruePeakTaps];
