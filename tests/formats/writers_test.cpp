#include "formats/writers.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;

// clang-format off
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
// clang-format on

}  // namespace
}  // namespace vantor
