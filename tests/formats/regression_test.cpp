// Inputs that once made the format readers misbehave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/actor_info.h"

namespace vantor {
namespace {

TEST(ActorInfoRegression, ThousandsOfLargeRowsNameOnlyTheFirstSixteen) {
  // 2000 bytes of offset table, every row 1024 words after the one before: each counts 256
  // frames, and each was a box for the user to close, one after another.
  constexpr int kRows = 1000;
  std::vector<uint8_t> bytes;
  for (int i = 0; i < kRows; ++i) {
    const auto offset = static_cast<uint16_t>(i == 0 ? kRows : kRows + 1024 * i);
    bytes.push_back(static_cast<uint8_t>(offset));
    bytes.push_back(static_cast<uint8_t>(offset >> 8));
  }
  TMemoryStream stream(bytes);
  const TLoaded<TImageInfo> loaded = LoadImageInfo(stream);
  ASSERT_TRUE(loaded.value);
  EXPECT_EQ(loaded.value->FImageEntries.size(), static_cast<size_t>(kRows));
  TLoadIssues expected;
  for (int i = 0; i < 16; ++i) expected.push_back({TLoadIssueKind::InfoRowOverlong, "", i, 256});
  EXPECT_EQ(loaded.issues, expected);
}

}  // namespace
}  // namespace vantor
