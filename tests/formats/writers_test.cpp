#include "formats/writers.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;

// clang-format off
TEST(Writers, LevelBytes) {
  EXPECT_EQ(WriteLevel(0x12, 0x34, 0x0140, {{1, 2, 0x0403}, {5, 6, 7}}, {8, 0x1000}),
            (Bytes{0x12, 0x34, 0x40, 0x01, 6, 0,         // header, ActorSize 6
                   1, 0, 2, 0, 3, 4,  5, 0, 6, 0, 7, 0,  // two actors
                   8, 0, 0x00, 0x10}));                  // two cells
}

TEST(Writers, ArchiveBytes) {
  Bytes expected = {'A', '1', '.', 'M', 'N', 'I', 0, 0, 0, 0, 0, 0,  60, 0, 0, 0,  2, 0, 0, 0,
                    'B', 0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0,  62, 0, 0, 0,  0, 0, 0, 0};
  expected.resize(60, 0);  // the unused third slot
  expected.push_back(0xAB);
  expected.push_back(0xCD);
  EXPECT_EQ(WriteArchive({{"A1.MNI", {0xAB, 0xCD}}, {"B", {}}}, 3), expected);
  // Fewer slots than files: one slot per file; a long name is cut to 12 bytes.
  EXPECT_EQ(WriteArchive({{"LONGER-THAN-12", {1}}}, 0),
            (Bytes{'L', 'O', 'N', 'G', 'E', 'R', '-', 'T', 'H', 'A', 'N', '-',  20, 0, 0, 0,
                   1, 0, 0, 0,  1}));
  EXPECT_TRUE(WriteArchive({}, 0).empty());
}

TEST(Writers, ActorInfoBytes) {
  EXPECT_EQ(WriteActorInfo({{{2, 3, 0x10000}}, {}, {{1, 1, -1}}}),
            (Bytes{3, 0,  7, 0,  7, 0,                // offsets in words
                   2, 0,  3, 0,  0, 0, 1, 0,          // row 0
                   1, 0,  1, 0,  0xFF, 0xFF, 0xFF, 0xFF}));  // row 2
  EXPECT_EQ(WriteActorInfo({}), (Bytes{0, 0}));
}
// clang-format on

}  // namespace
}  // namespace vantor
