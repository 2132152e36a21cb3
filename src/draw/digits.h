// Fixed-count digit strings and sign widening of 16-bit values.
#pragma once

#include <cstdint>
#include <string>

namespace vantor {

// The `count` lowest decimal digits of `value`, most significant first, padded with 0 on the
// left. A negative value gives the digits of its magnitude, without a sign (so -42 with
// count 3 is "042").
std::string DecimalDigits(int32_t value, uint8_t count);
// The `count` lowest bits of `value`, most significant first, as the characters 0 and 1.
std::string BinaryDigits(uint64_t value, uint8_t count);
// The `count` lowest hexadecimal digits of `value` in upper case, most significant first.
std::string HexDigits(uint64_t value, uint8_t count);
// The 16-bit value read as two's complement: bit 15 set gives value - 65536.
int32_t SignedShort(uint16_t value);

}  // namespace vantor
