#include "draw/digits.h"

namespace vantor {

namespace {

constexpr char kHexChars[] = "0123456789ABCDEF";

// Builds the text from the right: `count` times the lowest digit of `value` in base
// 2^bits, the value then shifted right (zeros come in from the top).
std::string ShiftedDigits(uint64_t value, uint8_t count, int bits) {
  const uint64_t mask = (uint64_t{1} << bits) - 1;
  std::string text(count, '0');
  for (size_t i = count; i > 0; --i) {
    text[i - 1] = kHexChars[value & mask];
    value >>= bits;
  }
  return text;
}

}  // namespace

std::string DecimalDigits(int32_t value, uint8_t count) {
  // The magnitude in 64 bits, so that the lowest 32-bit value has one too.
  int64_t rest = value;
  if (rest < 0) rest = -rest;
  std::string text(count, '0');
  for (size_t i = count; i > 0; --i) {
    text[i - 1] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  return text;
}

std::string BinaryDigits(uint64_t value, uint8_t count) {
  return ShiftedDigits(value, count, 1);
}

std::string HexDigits(uint64_t value, uint8_t count) {
  return ShiftedDigits(value, count, 4);
}

int32_t SignedShort(uint16_t value) {
  return (value & 0x8000) != 0 ? static_cast<int32_t>(value) - 65536 : value;
}

}  // namespace vantor
