// Inputs that once made the converters take too much time.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "codec/converters.h"

namespace vantor {
namespace {

TEST(ConverterRegression, NoColumnsAndTwoBillionRowsIsAnEmptyPictureAtOnce) {
  // A picture 0 bytes wide has no pixels, but its composition still walked all of its rows:
  // seconds for a height of 2^31 - 1.
  TMemoryStream stream(std::vector<uint8_t>(16, 0xFF));
  const TPixmapPtr sixteen = DecodeSequentialPlanarPixmap(&stream, 1, 0, INT_MAX, 0, -1);
  ASSERT_TRUE(sixteen);
  EXPECT_EQ(sixteen->Width(), 0);
  EXPECT_EQ(sixteen->Height(), INT_MAX);
  const TPixmapPtr paged = LoadPagedPlanarPixmap(&stream, 0, INT_MAX);
  ASSERT_TRUE(paged);
  EXPECT_EQ(paged->Width(), 0);
  const TPixmapPtr four = DecodeFourColourPixmap(&stream, 3, 0, INT_MAX, 0);
  ASSERT_TRUE(four);
  EXPECT_EQ(four->Width(), 0);
  EXPECT_EQ(four->Height(), INT_MAX);
}

}  // namespace
}  // namespace vantor
