#include "draw/digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vantor {
namespace {

struct TDigitCase {
  const char* kind;  // "dec", "bin" or "hex"
  int64_t value;
  int count;
  std::string expected;
};

std::string Format(const TDigitCase& c) {
  const std::string kind = c.kind;
  const auto count = static_cast<uint8_t>(c.count);
  if (kind == "dec") return DecimalDigits(static_cast<int32_t>(c.value), count);
  if (kind == "bin") return BinaryDigits(static_cast<uint64_t>(c.value), count);
  return HexDigits(static_cast<uint64_t>(c.value), count);
}

TEST(DigitsTest, FixedCountDigitStrings) {
  const TDigitCase cases[] = {
      // A count of 0 is the empty text whatever the value.
      {"dec", 12345, 0, ""},
      {"bin", 5, 0, ""},
      {"hex", -1, 0, ""},
      // Padding with 0 on the left, and dropping the digits above the count.
      {"dec", 7, 3, "007"},
      {"dec", 12345, 3, "345"},
      {"dec", 0, 2, "00"},
      {"dec", 2147483647, 10, "2147483647"},
      {"dec", 2147483647, 12, "002147483647"},
      {"bin", 5, 8, "00000101"},
      {"bin", 6, 2, "10"},
      {"hex", 255, 4, "00FF"},
      {"hex", 43981, 2, "CD"},
      {"hex", 0xABCDEF, 6, "ABCDEF"},
      // All 64 bits read as unsigned: shifting brings in zeros, never ones.
      {"hex", -1, 16, "FFFFFFFFFFFFFFFF"},
      {"hex", -1, 20, "0000FFFFFFFFFFFFFFFF"},
      {"bin", -1, 66, "00" + std::string(64, '1')},
      // Negative decimal values give the digits of their magnitude, without a sign.
      {"dec", -42, 3, "042"},
      {"dec", -7, 1, "7"},
      {"dec", INT32_MIN, 10, "2147483648"},
  };
  for (const TDigitCase& c : cases) {
    EXPECT_EQ(Format(c), c.expected) << c.kind << " " << c.value << " count " << c.count;
  }
}

TEST(DigitsTest, LongestCountKeepsExactLength) {
  EXPECT_EQ(DecimalDigits(1, 255), std::string(254, '0') + "1");
  EXPECT_EQ(HexDigits(0xF, 255), std::string(254, '0') + "F");
}

TEST(DigitsTest, SignedShortWidensBit15) {
  const struct {
    uint16_t value;
    int32_t expected;
  } cases[] = {{65535, -1}, {32768, -32768}, {32767, 32767}, {0, 0}, {40000, -25536}};
  for (const auto& c : cases) EXPECT_EQ(SignedShort(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace vantor
