#include "platform/stream.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

TEST(MemoryStream, TypedReadsAreLittleEndianAndZeroPastTheEnd) {
  TMemoryStream s(std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x05});
  EXPECT_EQ(s.ReadShort(), 0x0201);
  EXPECT_EQ(s.ReadShort(), 0x0403);
  EXPECT_EQ(s.ReadShort(), 0x0005);  // the missing high byte reads as 0
  EXPECT_TRUE(s.Eof());
  EXPECT_EQ(s.ReadInt(), 0);
}

}  // namespace
}  // namespace vantor
