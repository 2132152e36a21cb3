#include "graphics/level_graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "graphics/placeholder_sheet.h"
#include "graphics/planar.h"
#include "platform/png.h"
#include "platform/stream.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

uint32_t Ega(int n) {
  return DefaultPalette()[static_cast<size_t>(n & 15)];
}

// A strip of `cells` 8 x 8 cells, cell k filled with colour k mod 16 and, when `holes`, its
// right half transparent; encoded with `flags`.
std::vector<uint8_t> StripFile(int cells, uint8_t flags, bool holes) {
  TPixmap strip(8, cells * 8);
  for (int k = 0; k < cells; ++k) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const uint32_t c = Ega(k % 16);
        strip.WritePixel(x, k * 8 + y, holes && x >= 4 ? (c & 0x00FFFFFF) : c);
      }
    }
  }
  return EncodePlanar(strip, flags);
}

class LoadLevelGraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    folder_ = temp_.Folder("level") + "/";
    objects_ = temp_.Folder("program") + "/objects.png";
  }

  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(WriteWholeFile(folder_ + name, bytes));
  }
  void WriteTileFiles() {
    Write("TILES.MNI", StripFile(2000, 0, false));
    Write("MASKTILE.MNI", StripFile(1000, 3, true));
  }
  void WriteObjects() {
    TPixmapPtr sheet = BuildPlaceholderSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(SavePng(*sheet, objects_));
  }
  // Loads the graphics and keeps their issues in issues_.
  std::unique_ptr<TLevelGraphics> Load() {
    TLoaded<TLevelGraphics> loaded = LoadLevelGraphics(folder_, objects_);
    issues_ = std::move(loaded.issues);
    return std::move(loaded.value);
  }
  // The issues about the tile files, leaving out those of the actor table.
  TLoadIssues TileIssues() const {
    TLoadIssues out;
    for (const TLoadIssue& issue : issues_) {
      if (issue.kind == TLoadIssueKind::TileSheetUnreadable) out.push_back(issue);
    }
    return out;
  }

  fixtures::TTempFolder temp_;
  std::string folder_, objects_;
  TLoadIssues issues_;
};

TEST_F(LoadLevelGraphicsTest, BuildsEveryImageFromTheFolderAndTheProgramsSheet) {
  WriteTileFiles();
  Write("FONTS.MNI", StripFile(100, 1, true));
  WriteObjects();

  auto graphics = Load();
  ASSERT_TRUE(graphics);
  EXPECT_TRUE(TileIssues().empty());

  ASSERT_TRUE(graphics->solidTiles);
  EXPECT_EQ(graphics->solidTiles->FrameCount(), 2000);
  EXPECT_EQ(graphics->solidTiles->Width(), 8);
  EXPECT_EQ(graphics->solidTiles->Frame(1999).ReadPixel(7, 7), Ega(1999 % 16));

  ASSERT_TRUE(graphics->maskedTiles);
  EXPECT_EQ(graphics->maskedTiles->FrameCount(), 1000);
  const TPixmap& masked = graphics->maskedTiles->Frame(999);
  EXPECT_EQ(masked.ReadPixel(0, 0), Ega(999 % 16));
  EXPECT_EQ(masked.ReadPixel(7, 0) >> 24, 0u);

  ASSERT_TRUE(graphics->font);
  EXPECT_EQ(graphics->font->FrameCount(), 100);
  EXPECT_EQ(graphics->font->Frame(43).ReadPixel(0, 0), Ega(43 % 16));
  EXPECT_EQ(graphics->font->Frame(43).ReadPixel(4, 0) >> 24, 0u);  // flags 1 keeps the holes

  ASSERT_TRUE(graphics->placeholders);
  EXPECT_EQ(graphics->placeholders->FrameCount(), kActorTypes);
  TPixmapPtr sheet = BuildPlaceholderSheet();
  EXPECT_EQ(graphics->placeholders->Frame(303), *PixmapWindow(*sheet, 120, 144, 8, 8));

  ASSERT_TRUE(graphics->composer);
  EXPECT_EQ(graphics->composer->Font(), graphics->font.get());
}

TEST_F(LoadLevelGraphicsTest, AMissingTileFileEndsLoadingWithItsPath) {
  struct Case {
    bool tiles, masked;
    std::string missing;
  };
  for (const Case& c : {Case{false, true, "TILES.MNI"}, Case{false, false, "TILES.MNI"},
                        Case{true, false, "MASKTILE.MNI"}}) {
    std::filesystem::remove(folder_ + "TILES.MNI");
    std::filesystem::remove(folder_ + "MASKTILE.MNI");
    if (c.tiles) Write("TILES.MNI", StripFile(2000, 0, false));
    if (c.masked) Write("MASKTILE.MNI", StripFile(1000, 3, true));
    EXPECT_FALSE(Load());
    // When TILES.MNI fails, MASKTILE.MNI is not tried: one issue only.
    EXPECT_EQ(issues_, (TLoadIssues{{TLoadIssueKind::TileSheetUnreadable, folder_ + c.missing}}));
  }
}

TEST_F(LoadLevelGraphicsTest, ShortFilesGiveNoImageAndNoIssue) {
  Write("TILES.MNI", std::vector<uint8_t>(63999, 0));     // 1999 whole cells
  Write("MASKTILE.MNI", std::vector<uint8_t>(39999, 0));  // 999 whole cells
  Write("FONTS.MNI", std::vector<uint8_t>(3999, 0));      // 99 whole cells
  auto graphics = Load();
  ASSERT_TRUE(graphics);
  EXPECT_TRUE(TileIssues().empty());
  EXPECT_FALSE(graphics->solidTiles);
  EXPECT_FALSE(graphics->maskedTiles);
  EXPECT_FALSE(graphics->font);
  EXPECT_FALSE(graphics->placeholders);  // no objects.png written
  ASSERT_TRUE(graphics->composer);
  EXPECT_EQ(graphics->composer->Font(), nullptr);
}

TEST_F(LoadLevelGraphicsTest, BytesAfterTheLastWholeRowAreIgnored) {
  std::vector<uint8_t> tiles = StripFile(2000, 0, false);
  tiles.insert(tiles.end(), {1, 2, 3});  // 64,003 bytes
  Write("TILES.MNI", tiles);
  Write("MASKTILE.MNI", StripFile(1000, 3, true));
  auto graphics = Load();
  ASSERT_TRUE(graphics);
  ASSERT_TRUE(graphics->solidTiles);
  EXPECT_EQ(graphics->solidTiles->FrameCount(), 2000);
}

TEST_F(LoadLevelGraphicsTest, ThePlaceholderSheetIsTakenFromTheGivenPathOnly) {
  WriteTileFiles();
  // A sheet in the level's folder is not the program's sheet.
  TPixmapPtr sheet = BuildPlaceholderSheet();
  ASSERT_TRUE(SavePng(*sheet, folder_ + "objects.png"));
  auto without = Load();
  ASSERT_TRUE(without);
  EXPECT_FALSE(without->placeholders);

  // A sheet under 304 cells gives no placeholder image either.
  ASSERT_TRUE(SavePng(*PixmapWindow(*sheet, 0, 0, 128, 144), objects_));
  auto small = Load();
  ASSERT_TRUE(small);
  EXPECT_FALSE(small->placeholders);
}

// A placeholder sheet larger than one can be is not read: one issue, and the level is drawn
// without placeholders, as when there is no sheet. Only the missing and the too large are told
// apart from a good sheet; a damaged one stays as quiet as before.
TEST_F(LoadLevelGraphicsTest, APlaceholderSheetLargerThanOneCanBeIsRefusedInOneIssue) {
  WriteTileFiles();
  ASSERT_TRUE(fixtures::WriteSparseFile(objects_, fixtures::kHugeFileBytes));
  auto graphics = Load();
  ASSERT_TRUE(graphics);
  EXPECT_FALSE(graphics->placeholders);
  ASSERT_TRUE(graphics->solidTiles);
  // The sheet's issue comes first; the actor table's about the missing player files follow.
  const TLoadIssue tooLarge{TLoadIssueKind::PlaceholderSheetTooLarge, objects_, 0,
                            kPlaceholderSheetMaxBytes};
  ASSERT_FALSE(issues_.empty());
  EXPECT_EQ(issues_.front(), tooLarge);
  EXPECT_EQ(std::count(issues_.begin(), issues_.end(), tooLarge), 1);

  // The budget lies between the largest real sheet and what a file may not be.
  WriteObjects();
  TLoaded<TImage> good = LoadPlaceholderSheet(objects_);
  EXPECT_TRUE(good.value);
  EXPECT_TRUE(good.issues.empty());
  std::vector<uint8_t> padded = fixtures::FileBytes(objects_);
  padded.resize(static_cast<size_t>(kPlaceholderSheetMaxBytes) + 1, 0);
  ASSERT_TRUE(WriteWholeFile(objects_, padded));
  TLoaded<TImage> large = LoadPlaceholderSheet(objects_);
  EXPECT_FALSE(large.value);
  EXPECT_EQ(large.issues, TLoadIssues{tooLarge});
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>(64, 7)}) {
    ASSERT_TRUE(WriteWholeFile(objects_, bytes));
    TLoaded<TImage> damaged = LoadPlaceholderSheet(objects_);
    EXPECT_FALSE(damaged.value);
    EXPECT_TRUE(damaged.issues.empty());
  }
}

// An actor info file of one row of `frames` empty frames: the first word is both the row
// count and the row's offset.
std::vector<uint8_t> OneRowInfo(int frames) {
  std::vector<uint8_t> bytes(2 + 8 * static_cast<size_t>(frames), 0);
  bytes[0] = 1;
  return bytes;
}

// The parts of the graphics load side by side; their issues still come in one order: the
// placeholder sheet's, the actor info's, the player info's, then the missing player picture.
// A tile file that gives no picture is the only issue whatever the other files hold.
TEST_F(LoadLevelGraphicsTest, IssuesOfSeveralFilesComeInTheirFixedOrder) {
  WriteTileFiles();
  ASSERT_TRUE(fixtures::WriteSparseFile(objects_, fixtures::kHugeFileBytes));
  Write("ACTRINFO.MNI", OneRowInfo(300));
  Write("PLYRINFO.MNI", OneRowInfo(280));
  const TLoadIssues expected = {
      {TLoadIssueKind::PlaceholderSheetTooLarge, objects_, 0, kPlaceholderSheetMaxBytes},
      {TLoadIssueKind::InfoRowOverlong, folder_ + "ACTRINFO.MNI", 0, 300},
      {TLoadIssueKind::InfoRowOverlong, folder_ + "PLYRINFO.MNI", 0, 280},
      {TLoadIssueKind::PlayerPictureMissing, folder_ + "PLYRINFO.MNI"},
  };
  // Loaded a few times over, as the parts may end in any order.
  for (int round = 0; round < 4; ++round) {
    auto graphics = Load();
    ASSERT_TRUE(graphics);
    EXPECT_TRUE(graphics->solidTiles);
    EXPECT_EQ(issues_, expected) << "round " << round;
  }

  for (const char* unreadable : {"TILES.MNI", "MASKTILE.MNI"}) {
    WriteTileFiles();
    std::filesystem::remove(folder_ + unreadable);
    EXPECT_FALSE(Load());
    EXPECT_EQ(issues_, (TLoadIssues{{TLoadIssueKind::TileSheetUnreadable, folder_ + unreadable}}));
  }
}

TEST(PlaceholderSheet, HoldsOneDistinctOpaqueCellPerActorType) {
  TPixmapPtr sheet = BuildPlaceholderSheet();
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->Width(), 128);
  ASSERT_EQ(sheet->Height(), 152);
  std::set<std::string> cells;
  for (int t = 0; t < kActorTypes; ++t) {
    TPixmapPtr cell = PixmapWindow(*sheet, (t % 16) * 8, (t / 16) * 8, 8, 8);
    ASSERT_TRUE(cell);
    const std::string bytes(cell->Data(), cell->Data() + 8 * 8 * 4);
    EXPECT_TRUE(cells.insert(bytes).second) << "cell " << t << " repeats an earlier cell";
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) EXPECT_EQ(cell->ReadPixel(x, y) >> 24, 255u);
    }
  }
}

TEST(PlaceholderSheet, TinyDigitsAreDistinctAndClipped) {
  std::set<std::string> shapes;
  for (int d = 0; d < 10; ++d) {
    TPixmap p(3, 5);
    DrawTinyDigit(p, 0, 0, d, 0xFFFFFFFF);
    EXPECT_TRUE(shapes.insert(std::string(p.Data(), p.Data() + 60)).second) << d;
  }
  TPixmap corner(2, 2);
  DrawTinyDigit(corner, -1, -1, 8, 0xFFFFFFFF);  // partly outside: no write out of bounds
  EXPECT_EQ(corner.ReadPixel(0, 0), 0u);         // the hole in the 8
  EXPECT_EQ(corner.ReadPixel(1, 1), 0xFFFFFFFFu);
  TPixmap blank(3, 5);
  DrawTinyDigit(blank, 0, 0, 10, 0xFFFFFFFF);
  EXPECT_EQ(blank, TPixmap(3, 5));
}

}  // namespace
}  // namespace vantor
