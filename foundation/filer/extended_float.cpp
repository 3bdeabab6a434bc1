// foundation/filer/extended_float.cpp: converting between double and the 80-bit extended float
// by taking both formats apart into sign, exponent and mantissa.
#include "foundation/filer/extended_float.h"

#include <bit>

namespace qs {
namespace {

constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr uint16_t kExtendedMaxExponent = 0x7FFF;
constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
constexpr uint64_t kDoubleFractionMask = (uint64_t{1} << 52) - 1;
constexpr uint64_t kDoubleQuietBit = uint64_t{1} << 51;

TExtendedBytes Pack(bool negative, uint16_t exponent, uint64_t mantissa) {
  TExtendedBytes out{};
  for (int i = 0; i < 8; ++i) {
    out[i] = static_cast<uint8_t>(mantissa >> (8 * i));
  }
  const uint16_t signAndExponent = static_cast<uint16_t>((negative ? 0x8000 : 0) | exponent);
  out[8] = static_cast<uint8_t>(signAndExponent);
  out[9] = static_cast<uint8_t>(signAndExponent >> 8);
  return out;
}

// RoundShiftRight drops the low `shift` bits of value, rounding to nearest with ties to even.
// The result may carry into one more bit than value >> shift has.
uint64_t RoundShiftRight(uint64_t value, int shift) {
  if (shift == 0) {
    return value;
  }
  if (shift > 64) {
    return 0; // below half of the last place
  }
  const uint64_t kept = shift == 64 ? 0 : value >> shift;
  const uint64_t dropped = shift == 64 ? value : value & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  if (dropped > half || (dropped == half && (kept & 1) != 0)) {
    return kept + 1;
  }
  return kept;
}

} // namespace

TExtendedBytes DoubleToExtended(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & kDoubleFractionMask;

  if (exponent == 0x7FF) {
    if (fraction == 0) {
      return Pack(negative, kExtendedMaxExponent, kIntegerBit);
    }
    // A NaN keeps its payload and becomes quiet, as the hardware conversion does.
    return Pack(negative, kExtendedMaxExponent, kIntegerBit | ((fraction | kDoubleQuietBit) << 11));
  }
  if (exponent == 0) {
    if (fraction == 0) {
      return Pack(negative, 0, 0);
    }
    // A denormal is fraction * 2^-1074; its highest set bit becomes the integer bit.
    const int highBit = 63 - std::countl_zero(fraction);
    return Pack(negative, static_cast<uint16_t>(highBit - 1074 + kExtendedBias),
                fraction << (63 - highBit));
  }
  return Pack(negative, static_cast<uint16_t>(exponent - kDoubleBias + kExtendedBias),
              kIntegerBit | (fraction << 11));
}

double ExtendedToDouble(const TExtendedBytes& bytes) {
  uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) {
    mantissa |= uint64_t{bytes[i]} << (8 * i);
  }
  const uint16_t signAndExponent = static_cast<uint16_t>(bytes[8] | (bytes[9] << 8));
  const uint64_t sign = static_cast<uint64_t>(signAndExponent >> 15) << 63;
  const int exponent = signAndExponent & kExtendedMaxExponent;

  if (exponent == kExtendedMaxExponent) {
    const uint64_t fraction = mantissa & ~kIntegerBit;
    if (fraction == 0) {
      return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52));
    }
    uint64_t payload = (fraction >> 11) & kDoubleFractionMask;
    payload |= kDoubleQuietBit; // a NaN whose payload lies only in the dropped bits stays NaN
    return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52) | payload);
  }
  if (mantissa == 0) {
    return std::bit_cast<double>(sign);
  }

  // The value is mantissa * 2^(e - 63) with e the unbiased exponent (denormals use 1 - bias).
  // Normalise so that bit 63 is set; then the value is 1.f * 2^power.
  const int leading = std::countl_zero(mantissa);
  mantissa <<= leading;
  int power = (exponent == 0 ? 1 : exponent) - kExtendedBias - leading;

  if (power > kDoubleBias) {
    return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52));
  }
  if (power >= 1 - kDoubleBias) {
    uint64_t significand = RoundShiftRight(mantissa, 11); // 53 bits, maybe carried to 54
    if (significand >> 53 != 0) {
      significand >>= 1;
      ++power;
      if (power > kDoubleBias) {
        return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52));
      }
    }
    const uint64_t biased = static_cast<uint64_t>(power + kDoubleBias);
    return std::bit_cast<double>(sign | (biased << 52) | (significand & kDoubleFractionMask));
  }
  // Denormal result: the fraction counts units of 2^-1074. A carry into bit 52 yields the
  // smallest normal number, which the same bit layout expresses.
  const int shift = 11 + (1 - kDoubleBias - power);
  return std::bit_cast<double>(sign | RoundShiftRight(mantissa, shift));
}

} // namespace qs
