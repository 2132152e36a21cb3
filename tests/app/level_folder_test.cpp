#include "app/level_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formats/level_map.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using fixtures::TTempFolder;

// A well-formed level whose one actor says which file it is.
std::vector<uint8_t> Level(uint16_t tag) {
  return WriteLevel(0, 0, 64, {{tag, 1, 1}}, std::vector<uint16_t>(kLevelCellWords, 0));
}

TEST(LevelFolderTest, NamesEndInMniInAnyCaseAndSortWithoutRegardToCase) {
  const TTempFolder temp;
  for (const char* name : {"b1.MNI", "A2.mni", "a10.MNI", "A1.MNI", "ab.MNI", "AB.MNI", "x.txt",
                           "MNI", ".MNI", "A3.MNI.bak", "Z.Mni"}) {
    temp.Write(name, {0});
  }
  temp.Folder("D.MNI");
  EXPECT_EQ(FolderLevelNames(temp.Path()),
            (std::vector<std::string>{"A1.MNI", "a10.MNI", "A2.mni", "AB.MNI", "ab.MNI", "b1.MNI",
                                      "Z.Mni"}));
  EXPECT_TRUE(FolderLevelNames(temp.File("none")).empty());
  // Letters compare as lower case, as the C library's case-blind comparison does: "_" (95),
  // between the upper-case (65 to 90) and the lower-case letters (97 to 122), comes before
  // every letter of either case.
  EXPECT_TRUE(LevelNameLess("_", "A"));
  EXPECT_TRUE(LevelNameLess("_", "a"));
  EXPECT_FALSE(LevelNameLess("Z", "_"));
}

TEST(LevelFolderTest, StepsSkipFilesThatGiveAMessageAndStopAtTheEnds) {
  const TTempFolder temp;
  temp.Write("A1.MNI", Level(1));
  temp.Write("a2.mni", Level(2));
  std::vector<uint16_t> cells(kLevelCellWords, 0);
  cells[7] = 3;  // not a multiple of 8: the loader refuses the level
  temp.Write("A3.MNI", WriteLevel(0, 0, 64, {}, cells));
  temp.Write("A4.MNI", WriteLevel(0, 0, 64, {}, {8, 8}));  // loads, with the size message
  temp.Write("A5.MNI", std::vector<uint8_t>(32000, 0));    // a graphics file, by its size
  // One actor and a word left over, then cells enough for the right count of cell words
  // after the actor: only the actor-count message.
  std::vector<uint8_t> leftOver{0, 0, 64, 0, 4, 0, 1, 0, 1, 0, 1, 0, 0, 0};
  leftOver.resize(leftOver.size() + 2 * (kLevelCellWords - 1), 0);
  temp.Write("A6.MNI", leftOver);
  temp.Write("b1.Mni", Level(3));
  temp.Write("C1.MNI", WriteLevel(0, 0, 64, {{1, 2, 3}, {4, 5}}, {}));
  temp.Write("README", {1});

  struct TCase {
    std::string from;
    int step;
    std::optional<std::string> to;
  };
  const TCase cases[] = {
      {"A1.MNI", 1, "a2.mni"},
      {"a2.mni", 1, "b1.Mni"},
      {"b1.Mni", 1, std::nullopt},
      {"b1.Mni", -1, "a2.mni"},
      {"a2.mni", -1, "A1.MNI"},
      {"A1.MNI", -1, std::nullopt},
      // A file that is not a level of the folder, or not there at all, still has its place.
      {"A4.MNI", -1, "a2.mni"},
      {"A10.MNI", 1, "a2.mni"},
      {"A10.MNI", -1, "A1.MNI"},
      {"README", -1, "b1.Mni"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.from + " " + std::to_string(c.step));
    const std::optional<TFoundLevel> found = SiblingLevel(temp.File(c.from), c.step);
    ASSERT_EQ(found.has_value(), c.to.has_value());
    if (!found) continue;
    EXPECT_EQ(found->path, temp.File(*c.to));
    ASSERT_NE(found->level, nullptr);
    EXPECT_EQ(found->level->MapHeight, 512);
  }
}

TEST(LevelFolderTest, ABareNameStepsThroughTheCurrentFolder) {
  const TTempFolder temp;
  temp.Write("A1.MNI", Level(1));
  temp.Write("A2.MNI", Level(2));
  const fixtures::TCurrentFolder inside(temp.Path());
  const std::optional<TFoundLevel> found = SiblingLevel("A1.MNI", 1);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->path, "A2.MNI");
  EXPECT_EQ(found->level->Actors.front().ActorType, 2);
}

}  // namespace
}  // namespace vantor
