#pragma once
#include <string>

namespace engine {

// Text forms of floats as the phone runtime writes them, so labels read the same
// on every device. The decimal separator comes from the device's number settings.

// The default text form: 7 significant digits rounded half away from zero, no
// trailing zeros, no thousands separator, exponent form ("1.234568E+07",
// "1.5E-05") from 1e7 up and below 1e-4. Negative zero reads "0".
std::string FormatGeneral(float v, char decimalSeparator = '.');

// Two fixed decimals ("F2"): the float is first rounded to 7 significant digits,
// then that decimal is rounded to two places half away from zero, so 2.675f
// reads "2.68" although its binary value lies just below 2.675.
std::string FormatFixed2(float v, char decimalSeparator = '.');

}  // namespace engine
