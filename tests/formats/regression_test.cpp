// Inputs that once made the format readers misbehave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/actor_info.h"
#include "platform/input.h"

namespace vantor {
namespace {

TEST(ActorInfoRegression, ThousandsOfLargeRowsShowOnlyTheFirstSixteen) {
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
  TScriptedDialogs dialogs;
  const auto info = LoadImageInfo(stream, dialogs);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->FImageEntries.size(), static_cast<size_t>(kRows));
  std::vector<std::string> expected;
  for (int i = 0; i < 16; ++i) expected.push_back(std::to_string(i));
  EXPECT_EQ(dialogs.Notifications(), expected);
}

}  // namespace
}  // namespace vantor
