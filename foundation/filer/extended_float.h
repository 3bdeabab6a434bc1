// foundation/filer/extended_float.h: the stream's 80-bit extended float, converted from and to
// double bit by bit (never through long double, whose width differs between machines).
//
//   offset  size  meaning
//   0       8     mantissa, little-endian; bit 63 is the explicit integer bit
//   8       2     little-endian: bit 15 the sign, bits 0-14 the exponent biased by 16383
//                 (0 for zero and denormals, 32767 for infinities and NaNs)
#pragma once

#include <array>
#include <cstdint>

namespace qs {

using TExtendedBytes = std::array<uint8_t, 10>;

// DoubleToExtended is exact for every double: zeros keep their sign, denormals are
// normalised, infinities and NaNs keep their sign and a NaN stays a (quiet) NaN.
TExtendedBytes DoubleToExtended(double value);

// ExtendedToDouble rounds to the nearest double (ties to even); values beyond the double
// range become infinities, values below its smallest denormal become zeros of their sign.
// Unnormal encodings (integer bit clear with a non-zero exponent) are taken at their
// mathematical value.
double ExtendedToDouble(const TExtendedBytes& bytes);

} // namespace qs
