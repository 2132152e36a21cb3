#include "graphics/actor_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/actor_info.h"
#include "graphics/frame_fixture.h"
#include "graphics/planar.h"
#include "platform/path.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using fixtures::TFrameFixture;

constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kTintedWhite = 0xFFAA5500;
constexpr int kMarker = 13;      // last pixel of the identity run
constexpr int kBackground = 7;   // everything else in a frame
constexpr int kActorRows = 273;  // rows 0 to 272: actor types 31 to 303
constexpr int kFramesPerRow = 7;

uint32_t Colour(int n) {
  return DefaultPalette()[static_cast<size_t>(n)];
}

// A frame that says which row and column it is: the background colour, and on its bottom row
// the row number in three hexadecimal digits, the column, and the marker, as palette colours
// in the last five pixels. Upside down, the run is on the top row.
TPixmapPtr IdentityFrame(int row, int column, int w, int h) {
  auto p = CreatePixmap(w, h);
  FillPixmap(*p, Colour(kBackground));
  const int digits[] = {row >> 8, (row >> 4) & 15, row & 15, column & 15, kMarker};
  for (int i = 0; i < 5; ++i) p->WritePixel(w - 5 + i, h - 1, Colour(digits[i]));
  return p;
}

struct TShown {
  int row = -1;
  int column = -1;
  bool upsideDown = false;
  bool operator==(const TShown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TShown& s) {
  return out << "row " << s.row << " column " << s.column << (s.upsideDown ? " upside down" : "");
}

// Reads the identity of the frame whose w x h picture has its top-left at (x0, y0) in `p`.
TShown Identify(const TPixmap& p, int x0, int y0, int w, int h) {
  const auto digit = [&](int x, int y) {
    const uint32_t argb = p.ReadPixel(x0 + x, y0 + y);
    for (int n = 0; n < 16; ++n) {
      if (Colour(n) == argb) return n;
    }
    return -1;
  };
  for (const bool flipped : {false, true}) {
    const int y = flipped ? 0 : h - 1;
    if (digit(w - 1, y) != kMarker) continue;
    return {digit(w - 5, y) * 256 + digit(w - 4, y) * 16 + digit(w - 3, y), digit(w - 2, y),
            flipped};
  }
  return {};
}
TShown Identify(const TImage& image) {
  return Identify(image.Frame(0), 0, 0, image.Width(), image.Height());
}

// Glyph g: on its top row a white pixel where bit x of g is set and a hole elsewhere; the
// other rows white.
TImagePtr MakeFont(int glyphs) {
  auto strip = CreatePixmap(8, glyphs * 8);
  FillPixmap(*strip, kWhite);
  for (int g = 0; g < glyphs; ++g) {
    for (int x = 0; x < 8; ++x) {
      if (((g >> x) & 1) == 0) strip->WritePixel(x, g * 8, kClear);
    }
  }
  return LoadImageFrames(*strip, 8, 8, 0, glyphs);
}

// The glyph number on the top row of a glyph drawn at (gx, gy) in `ink`, or -1 when the
// glyph's second row is not there.
int GlyphAt(const TPixmap& p, int gx, int gy, uint32_t ink) {
  if (p.ReadPixel(gx, gy + 1) != ink) return -1;
  int g = 0;
  for (int x = 0; x < 8; ++x) {
    if (p.ReadPixel(gx + x, gy) == ink) g |= 1 << x;
  }
  return g;
}

// The frame sizes of the actor rows: 16 x 16 but for the frames the composites are built on.
struct TSize {
  int w, h;
};
TSize ActorFrameSize(int row, int column) {
  if (row == 0 && column == 0) return {32, 16};    // base B
  if (row == 29 && column == 0) return {32, 24};   // base A
  if (row == 79 && column == 0) return {24, 16};   // glyph block base
  if (row == 125 && column == 0) return {16, 8};   // panel top
  if (row == 125 && column == 1) return {16, 24};  // panel bottom
  if (row == 192 && column == 0) return {40, 8};   // column top
  if (row == 192 && column == 1) return {8, 8};    // column segment
  return {16, 16};
}

TFrameFixture ActorFixture() {
  TFrameFixture fixture;
  for (int row = 0; row < kActorRows; ++row) {
    for (int column = 0; column < kFramesPerRow; ++column) {
      const TSize size = ActorFrameSize(row, column);
      fixture.Add(static_cast<size_t>(row), *IdentityFrame(row, column, size.w, size.h));
    }
  }
  return fixture;
}

// Player row 0: 28 frames (or fewer), frame 27 two cells wide and three high.
TFrameFixture PlayerFixture(int frames = 28) {
  TFrameFixture fixture;
  for (int column = 0; column < frames; ++column) {
    fixture.Add(0, *IdentityFrame(0, column, 16, column == 27 ? 24 : 16));
  }
  return fixture;
}

// A tile strip of `cells` cells; cells 1978 to 1982 in colours 1 to 5.
TPixmapPtr TileStrip(int cells) {
  auto strip = CreatePixmap(8, cells * 8);
  for (int k = 1978; k < 1983 && k < cells; ++k) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) strip->WritePixel(x, k * 8 + y, Colour(k - 1977));
    }
  }
  return strip;
}

// A game folder of its own for every fixture.
struct TGameFolder {
  TGameFolder() : path(temp.Path() + "/") {}

  fixtures::TTempFolder temp;
  std::string path;  // ends with "/"

  void Write(const std::string& file, const std::vector<uint8_t>& bytes) const {
    ASSERT_TRUE(WriteWholeFile(path + file, bytes)) << file;
  }
  void WriteActors(const TFrameFixture& fixture) const {
    Write("ACTRINFO.MNI", WriteActorInfo(fixture.rows));
    Write("ACTORS.MNI", fixture.graphics);
  }
  void WritePlayers(const TFrameFixture& fixture) const {
    Write("PLYRINFO.MNI", WriteActorInfo(fixture.rows));
    Write("PLAYERS.MNI", fixture.graphics);
  }
};

struct TFilled {
  TActorImageTable table;
  TLoadIssues issues;
};

TFilled Fill(const TGameFolder& folder, const TImage* font, const TPixmap* tileStrip,
             const TActorTypes* wanted = nullptr) {
  TFilled out;
  TComposer composer(font);
  out.issues = FillActorImageTable(out.table, composer, folder.path, tileStrip, wanted);
  return out;
}

// A table filled for `wanted` types holds the whole table's slots of those types, pixel for
// pixel with their handles, slot 0 whatever, and nothing else; and the same issues.
void ExpectWantedSlotsOfWholeTable(const TFilled& whole, const TFilled& part,
                                   const TActorTypes& wanted) {
  EXPECT_EQ(part.issues, whole.issues);
  for (size_t type = 0; type < whole.table.size(); ++type) {
    SCOPED_TRACE(::testing::Message() << "type " << type);
    const TImage* a = whole.table[type].get();
    const TImage* b = part.table[type].get();
    if (!wanted.test(type) && type != 0) {
      EXPECT_FALSE(b);
      continue;
    }
    ASSERT_EQ(a != nullptr, b != nullptr);
    if (!a) continue;
    EXPECT_EQ(b->HandleX(), a->HandleX());
    EXPECT_EQ(b->HandleY(), a->HandleY());
    ASSERT_EQ(b->FrameCount(), a->FrameCount());
    for (int f = 0; f < a->FrameCount(); ++f) EXPECT_EQ(b->Frame(f), a->Frame(f));
  }
}

// One complete folder, filled once for the tests that only look at the result.
class ActorTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const TGameFolder folder;
    folder.WriteActors(ActorFixture());
    folder.WritePlayers(PlayerFixture());
    auto font = MakeFont(100);
    auto strip = TileStrip(2000);
    filled_ = new TFilled(Fill(folder, font.get(), strip.get()));
  }
  static void TearDownTestSuite() {
    delete filled_;
    filled_ = nullptr;
  }
  static const TImage* Slot(int type) { return filled_->table[static_cast<size_t>(type)].get(); }
  static TFilled* filled_;
};
TFilled* ActorTable::filled_ = nullptr;

TEST_F(ActorTable, NoIssueAndTypesSixToThirtyEmpty) {
  EXPECT_TRUE(filled_->issues.empty());
  for (int type = 6; type <= 30; ++type) EXPECT_FALSE(Slot(type)) << type;
  for (int type = 31; type < kActorTypes; ++type) EXPECT_TRUE(Slot(type)) << type;
  for (int type : {0, 1, 2, 3, 4, 5}) EXPECT_TRUE(Slot(type)) << type;
}

TEST_F(ActorTable, FrameSlotsShowTheirRowColumnAnchorAndFlip) {
  struct Case {
    int type;
    TShown shown;
    int hx, hy;
  };
  const Case cases[] = {
      {31, {0, 0, false}, 0, 8},  // row 0 frame 0 is 32 x 16, bottom-left
      {32, {1, 0, false}, 0, 8},    {303, {272, 0, false}, 0, 8},
      {35, {4, 0, false}, 8, 8},  // bottom-right
      {36, {6, 0, false}, 8, 8},  // not row 5
      {38, {7, 0, false}, 0, 0},  // top-left
      {120, {89, 0, false}, 8, 8},  {254, {223, 0, false}, 0, 0},
      {48, {18, 0, false}, 0, 8},   {49, {18, 0, false}, 0, 8},
      {73, {43, 0, false}, 0, 0},   {74, {43, 6, false}, 0, 0},
      {76, {45, 4, false}, 8, 0},  // top middle
      {135, {105, 0, false}, 8, 0}, {136, {105, 0, false}, 8, 0},
      {79, {49, 0, false}, 0, 0},   {80, {49, 0, false}, 0, 0},
      {81, {49, 0, true}, 0, 8},  // upside down, bottom-left
      {90, {60, 0, false}, 0, 8},   {91, {60, 0, false}, 0, 8},
      {92, {60, 0, false}, 0, 8},   {151, {60, 0, false}, 0, 8},
      {152, {60, 0, false}, 0, 8},  {105, {75, 2, false}, 0, 8},
      {118, {88, 0, false}, 0, 8},  {119, {88, 0, false}, 0, 8},
      {127, {95, 0, true}, 0, 0},   {138, {108, 0, false}, 0, 8},
      {139, {108, 0, false}, 0, 8}, {234, {108, 0, false}, 0, 8},
      {190, {32, 0, false}, 0, 8},  {191, {34, 0, false}, 0, 8},
      {192, {36, 0, false}, 0, 8},  {244, {194, 0, false}, 0, 8},
      {247, {200, 0, false}, 0, 8}, {248, {2, 0, true}, 0, 0},
      {250, {220, 0, false}, 0, 8}, {262, {232, 0, false}, 0, 8},
      {267, {237, 0, false}, 0, 0}, {268, {237, 6, false}, 0, 0},
      {279, {97, 5, false}, 8, 8},  // bottom middle
      {280, {98, 5, false}, 8, 8},  {283, {155, 0, true}, 0, 0},
      {294, {28, 0, false}, 0, 8},  {295, {1, 0, false}, 0, 8},
      {110, {79, 0, false}, 0, 8},  // the glyph block's base row keeps its own slot
  };
  for (const Case& c : cases) {
    const TImage* image = Slot(c.type);
    ASSERT_TRUE(image) << c.type;
    EXPECT_EQ(Identify(*image), c.shown) << "type " << c.type;
    EXPECT_EQ(image->HandleX(), c.hx) << "type " << c.type;
    EXPECT_EQ(image->HandleY(), c.hy) << "type " << c.type;
  }
}

TEST_F(ActorTable, GlyphStampsMarkOnlyTheirOwnSlots) {
  struct Case {
    int type;
    int glyph;   // -1: unmarked
    int gx, gy;  // where the glyph sits in the 16 x 16 frame
  };
  const Case cases[] = {
      {49, 3, 4, 4},   {48, -1, 0, 0},  {80, 3, 4, 4},   {79, -1, 0, 0}, {63, 3, 4, 4},
      {190, -1, 0, 0}, {65, 3, 4, 4},   {67, 3, 4, 4},   {90, 27, 0, 0}, {92, 28, 0, 0},
      {151, 29, 0, 0}, {152, 30, 0, 0}, {91, -1, 0, 0},  {119, 5, 4, 4}, {118, -1, 0, 0},
      {138, 27, 4, 4}, {139, 28, 4, 4}, {234, -1, 0, 0}, {225, 3, 4, 4}, {244, -1, 0, 0},
      {231, 3, 4, 4},  {251, 3, 4, 4},  {250, -1, 0, 0}, {294, 3, 4, 4}, {295, 3, 4, 4},
      {32, -1, 0, 0},
  };
  for (const Case& c : cases) {
    const TImage* image = Slot(c.type);
    ASSERT_TRUE(image) << c.type;
    const TShown shown = Identify(*image);
    const auto plain = IdentityFrame(shown.row, shown.column, 16, 16);
    const TPixmap& p = image->Frame(0);
    if (c.glyph < 0) {
      EXPECT_EQ(p, *plain) << "type " << c.type << " is unmarked";
      continue;
    }
    EXPECT_EQ(GlyphAt(p, c.gx, c.gy, kWhite), c.glyph) << "type " << c.type;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const bool underGlyph = x >= c.gx && x < c.gx + 8 && y >= c.gy && y < c.gy + 8;
        if (!underGlyph) {
          ASSERT_EQ(p.ReadPixel(x, y), plain->ReadPixel(x, y))
              << "type " << c.type << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(ActorTable, EverySlotIsAnImageOfItsOwn) {
  std::set<const TImage*> seen;
  for (int type = 0; type < kActorTypes; ++type) {
    if (!Slot(type)) continue;
    EXPECT_TRUE(seen.insert(Slot(type)).second) << type;
  }
}

TEST_F(ActorTable, CentredCompositesKeepTheirBaseAndCentreTheOverlay) {
  struct Case {
    int type;
    int baseRow;  // 29: base A (32 x 24), 0: base B (32 x 16)
    int overlayRow;
  };
  const Case cases[] = {
      {60, 29, 28},   {87, 29, 57},  {148, 29, 140}, {189, 29, 155}, {224, 29, 194},
      {249, 29, 220}, {62, 0, 32},   {68, 0, 38},    {83, 0, 135},   {112, 0, 82},
      {150, 0, 137},  {179, 0, 147}, {200, 0, 170},  {261, 0, 232},
  };
  for (const Case& c : cases) {
    const TImage* image = Slot(c.type);
    ASSERT_TRUE(image) << c.type;
    const TSize base = ActorFrameSize(c.baseRow, 0);
    ASSERT_EQ(image->Width(), base.w) << c.type;
    ASSERT_EQ(image->Height(), base.h) << c.type;
    EXPECT_EQ(image->HandleX(), 0) << c.type;
    EXPECT_EQ(image->HandleY(), base.h - 8) << c.type;
    EXPECT_EQ(Identify(image->Frame(0), 0, 0, base.w, base.h), (TShown{c.baseRow, 0, false}))
        << "type " << c.type;
    EXPECT_EQ(Identify(image->Frame(0), (base.w - 16) / 2, (base.h - 16) / 2, 16, 16),
              (TShown{c.overlayRow, 0, false}))
        << "type " << c.type;
  }
}

TEST_F(ActorTable, GlyphBuildersAndColumns) {
  for (int i = 0; i < 4; ++i) {
    const TImage* block = Slot(2 + i);
    ASSERT_TRUE(block) << 2 + i;
    EXPECT_EQ(block->Width(), 24);
    EXPECT_EQ(block->Height(), 16);
    EXPECT_EQ(block->HandleX(), 8);
    EXPECT_EQ(block->HandleY(), 8);
    EXPECT_EQ(GlyphAt(block->Frame(0), 8, 8, kWhite), 27 + i) << 2 + i;
    EXPECT_EQ(Identify(*block), (TShown{79, 0, false})) << 2 + i;
  }
  struct Panel {
    int type;
    int glyph;
  };
  for (const Panel& c : {Panel{156, 43}, Panel{235, 44}, Panel{243, 52}, Panel{269, 53},
                         Panel{274, 58}, Panel{284, 59}, Panel{286, 61}}) {
    const TImage* panel = Slot(c.type);
    ASSERT_TRUE(panel) << c.type;
    EXPECT_EQ(panel->Width(), 16);
    EXPECT_EQ(panel->Height(), 32);
    EXPECT_EQ(panel->HandleX(), 0);
    EXPECT_EQ(panel->HandleY(), 24);
    EXPECT_EQ(GlyphAt(panel->Frame(0), 4, 4, kTintedWhite), c.glyph) << c.type;
    EXPECT_EQ(Identify(panel->Frame(0), 0, 8, 16, 24), (TShown{125, 1, false})) << c.type;
  }
  struct Column {
    int type;
    int height;
  };
  for (const Column& c : {Column{221, 112}, Column{222, 160}, Column{223, 208}}) {
    const TImage* column = Slot(c.type);
    ASSERT_TRUE(column) << c.type;
    EXPECT_EQ(column->Width(), 40);
    EXPECT_EQ(column->Height(), c.height);
    EXPECT_EQ(column->HandleX(), 16);
    EXPECT_EQ(column->HandleY(), c.height - 8);
    EXPECT_EQ(Identify(column->Frame(0), 0, 0, 40, 8), (TShown{192, 0, false})) << c.type;
    EXPECT_EQ(Identify(column->Frame(0), 16, c.height - 8, 8, 8), (TShown{192, 1, false}))
        << c.type;
  }
}

TEST_F(ActorTable, PlayerAndTileSlots) {
  const TImage* player = Slot(0);
  ASSERT_TRUE(player);
  EXPECT_EQ(Identify(*player), (TShown{0, 27 % 16, false}));  // one digit for the column
  EXPECT_EQ(player->Width(), 16);
  EXPECT_EQ(player->Height(), 24);
  EXPECT_EQ(player->HandleX(), 0);
  EXPECT_EQ(player->HandleY(), 16);

  const TImage* tiles = Slot(1);
  ASSERT_TRUE(tiles);
  EXPECT_EQ(tiles->Width(), 40);
  EXPECT_EQ(tiles->Height(), 8);
  EXPECT_EQ(tiles->HandleX(), 16);
  EXPECT_EQ(tiles->HandleY(), 0);
  for (int cell = 0; cell < 5; ++cell) {
    EXPECT_EQ(tiles->Frame(0).ReadPixel(cell * 8, 0), Colour(cell + 1)) << cell;
    EXPECT_EQ(tiles->Frame(0).ReadPixel(cell * 8 + 7, 7), Colour(cell + 1)) << cell;
  }
}

TEST(ActorTableFolder, WithoutActorInfoOrDataOnlyPlayerAndTilesAreFilled) {
  for (const char* missing : {"ACTRINFO.MNI", "ACTORS.MNI"}) {
    const TGameFolder folder;
    folder.WriteActors(ActorFixture());
    folder.WritePlayers(PlayerFixture());
    std::remove((folder.path + missing).c_str());
    auto font = MakeFont(100);
    auto strip = TileStrip(1983);
    const TFilled filled = Fill(folder, font.get(), strip.get());
    EXPECT_TRUE(filled.issues.empty()) << missing;
    EXPECT_TRUE(filled.table[0]) << missing;
    EXPECT_TRUE(filled.table[1]) << missing;
    for (int type = 2; type < kActorTypes; ++type) EXPECT_FALSE(filled.table[type]) << type;
  }
}

TEST(ActorTableFolder, MissingPlayerFrameIsAnIssueAndTheRestIsBuilt) {
  struct Case {
    const char* name;
    int playerFrames;  // 0: no player files at all
    const char* removed;
  };
  const Case cases[] = {
      {"no_player_files", 0, nullptr},
      {"no_player_info", 28, "PLYRINFO.MNI"},
      {"no_player_data", 28, "PLAYERS.MNI"},
      {"player_row_short", 27, nullptr},
  };
  for (const Case& c : cases) {
    const TGameFolder folder;
    folder.WriteActors(ActorFixture());
    if (c.playerFrames > 0) folder.WritePlayers(PlayerFixture(c.playerFrames));
    if (c.removed) std::remove((folder.path + c.removed).c_str());
    auto font = MakeFont(100);
    auto strip = TileStrip(2000);
    const TFilled filled = Fill(folder, font.get(), strip.get());
    EXPECT_EQ(filled.issues,
              (TLoadIssues{{TLoadIssueKind::PlayerPictureMissing, folder.path + "PLYRINFO.MNI"}}))
        << c.name;
    EXPECT_FALSE(filled.table[0]) << c.name;
    EXPECT_TRUE(filled.table[1]) << c.name;
    EXPECT_TRUE(filled.table[31]) << c.name;
  }
}

TEST(ActorTableFolder, TileSlotNeedsCellsUpTo1982) {
  const TGameFolder folder;
  folder.WritePlayers(PlayerFixture());
  for (int cells : {0, 1982}) {
    auto strip = TileStrip(cells);
    const TFilled filled = Fill(folder, nullptr, cells ? strip.get() : nullptr);
    EXPECT_FALSE(filled.table[1]) << cells;
    EXPECT_TRUE(filled.table[0]) << cells;
  }
  auto strip = TileStrip(1983);
  EXPECT_TRUE(Fill(folder, nullptr, strip.get()).table[1]);
}

TEST(ActorTableFolder, WithoutFontGlyphSlotsStayEmptyAndStampsAreSkipped) {
  const TGameFolder folder;
  folder.WriteActors(ActorFixture());
  folder.WritePlayers(PlayerFixture());
  auto strip = TileStrip(2000);
  const TFilled filled = Fill(folder, nullptr, strip.get());
  for (int type : {2, 3, 4, 5, 156, 235, 243, 269, 274, 284, 286}) {
    EXPECT_FALSE(filled.table[type]) << type;
  }
  for (int type : {49, 90, 139, 294}) {
    ASSERT_TRUE(filled.table[type]) << type;
    const TShown shown = Identify(*filled.table[type]);
    EXPECT_EQ(filled.table[type]->Frame(0), *IdentityFrame(shown.row, shown.column, 16, 16))
        << type;
  }
  EXPECT_TRUE(filled.table[60]);
  EXPECT_TRUE(filled.table[221]);
  EXPECT_TRUE(filled.issues.empty());
}

TEST(ActorTableFolder, HugeFramesEverywhereAreHeldWithinABound) {
  // Every row names a 2048 x 2048 frame (16 MiB of pixels) at the start of a tiny data file;
  // kept in full, the table would take more than 4 GiB. The rows the composites read stay
  // small so that the test stays quick.
  const std::set<int> compositeRows = {0,   29,  79,  125, 192, 28,  32,  34,  36,  38,  57,
                                       82,  135, 137, 138, 140, 147, 153, 154, 155, 168, 170,
                                       174, 176, 194, 196, 198, 200, 220, 226, 229, 232};
  std::vector<std::vector<TVantorImageEntry>> rows(kActorRows);
  for (int row = 0; row < kActorRows; ++row) {
    const uint16_t cells = compositeRows.count(row) ? 2 : 256;
    rows[static_cast<size_t>(row)].assign(kFramesPerRow, TVantorImageEntry{cells, cells, 0});
  }
  const TGameFolder folder;
  folder.Write("ACTRINFO.MNI", WriteActorInfo(rows));
  folder.Write("ACTORS.MNI", std::vector<uint8_t>(160, 0));
  folder.WritePlayers(PlayerFixture());
  auto font = MakeFont(100);
  const TFilled filled = Fill(folder, font.get(), nullptr);
  int64_t bytes = 0;
  int big = 0;
  for (const TImagePtr& image : filled.table) {
    if (!image) continue;
    bytes += int64_t{image->Width()} * image->Height() * 4;
    if (image->Width() == 2048) ++big;
  }
  EXPECT_LE(bytes, 5 * kMaxPixmapBytes);
  EXPECT_GT(big, 0);
  EXPECT_TRUE(filled.table[32]);
  EXPECT_TRUE(filled.table[0]);

  // Types wanted on their own are the slots the whole table has: a slot the bound refused
  // there is refused for them too, and none is built that the whole table went without.
  TActorTypes wanted;
  for (size_t type = 1; type < wanted.size(); type += 3) wanted.set(type);
  wanted.set(32);
  ExpectWantedSlotsOfWholeTable(filled, Fill(folder, font.get(), nullptr, &wanted), wanted);
}

TEST(ActorTableFolder, OnlyTheWantedTypesAreBuiltAsTheWholeTableHasThem) {
  const TGameFolder folder;
  folder.WriteActors(ActorFixture());
  folder.WritePlayers(PlayerFixture());
  auto font = MakeFont(100);
  auto strip = TileStrip(2000);
  const TFilled whole = Fill(folder, font.get(), strip.get());
  // Frames, composites on bases, glyph builders, stamped slots, the tile slot, or none.
  TActorTypes some;
  for (const size_t type : {1, 32, 60, 79, 125, 135, 153, 221, 226, 303}) some.set(type);
  for (const TActorTypes& wanted : {some, TActorTypes{}, ~TActorTypes{}}) {
    SCOPED_TRACE(::testing::Message() << wanted.count() << " types wanted");
    ExpectWantedSlotsOfWholeTable(whole, Fill(folder, font.get(), strip.get(), &wanted), wanted);
  }
  // Without the player's frame its issue is told whatever is wanted.
  folder.Write("PLAYERS.MNI", {});
  const TActorTypes none;
  const TFilled noPlayer = Fill(folder, font.get(), strip.get(), &none);
  EXPECT_FALSE(noPlayer.table[0]);
  EXPECT_EQ(noPlayer.issues, Fill(folder, font.get(), strip.get()).issues);
  EXPECT_FALSE(noPlayer.issues.empty());
}

}  // namespace
}  // namespace vantor
