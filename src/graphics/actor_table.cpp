#include "graphics/actor_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "formats/actor_info.h"
#include "formats/game_folder.h"
#include "graphics/frame_image.h"
#include "graphics/sheets.h"
#include "platform/image.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

namespace {

// Actor type t (31 and up) is shown by row t - 31 of the actor info.
constexpr int32_t kFirstActorRowType = 31;

// ---- default pass -------------------------------------------------------------------
// Every type shows column 0 of its row anchored bottom-left, no flip, except the types
// listed here. A 0 ends a list (type 0 has no actor row).

struct TDefaultRule {
  std::array<int16_t, 16> types;
  int16_t column;
  uint8_t anchor;
};

constexpr TDefaultRule kDefaultRules[] = {
    {{35, 36, 120, 143, 180, 264}, 0, 3},  // bottom-right
    {{38, 39, 40, 41, 74, 75, 80, 111, 116, 127, 172, 177, 233, 254, 267, 268}, 0, 7},  // top-left
    {{76}, 4, 8},   // top middle
    {{136}, 0, 8},  // top middle
};
constexpr int16_t kDefaultColumn = 0;
constexpr uint8_t kDefaultAnchor = 1;

// ---- slot table ---------------------------------------------------------------------
// The final content of every slot that is replaced or stamped after the default pass.

enum class TBuild : uint8_t {
  Player,       // frame of PLYRINFO.MNI / PLAYERS.MNI
  TileCells,    // solid tile cells 1978 to 1982 side by side
  Frame,        // GetFrameImage on ACTRINFO.MNI / ACTORS.MNI
  DefaultPass,  // keeps its default-pass image (and is stamped)
  CentredA,     // ComposeCentred on base (29, 0)
  CentredB,     // ComposeCentred on base (0, 0)
  GlyphPanel,   // ComposeGlyphPanel(arg)
  Column,       // ComposeColumn(arg)
  GlyphBlock,   // ComposeGlyphBlock(arg)
};

struct TStamp {
  int16_t glyph = 0;
  int8_t position = 0;  // 0: no stamp
};

struct TSlotRule {
  int16_t type = 0;
  TBuild build = TBuild::Frame;
  int16_t arg = 0;  // the builder's index or size
  int16_t row = 0;  // -1 when the builder picks its own frames
  int16_t column = 0;
  uint8_t anchor = 0;
  uint8_t flip = 0;
  TStamp stamp;
};

using B = TBuild;
constexpr TStamp kNone{};

// clang-format off
constexpr TSlotRule kSlotRules[] = {
    // type  built by        arg  row  col anchor flip  glyph stamp
    {0,   B::Player,      0,    0, 27, 1, 0, kNone},
    {1,   B::TileCells,   0,   -1,  0, 0, 0, kNone},
    {2,   B::GlyphBlock,  0,   -1,  0, 0, 0, kNone},
    {3,   B::GlyphBlock,  1,   -1,  0, 0, 0, kNone},
    {4,   B::GlyphBlock,  2,   -1,  0, 0, 0, kNone},
    {5,   B::GlyphBlock,  3,   -1,  0, 0, 0, kNone},
    {36,  B::Frame,       0,    6,  0, 3, 0, kNone},
    {48,  B::Frame,       0,   18,  0, 1, 0, kNone},
    {49,  B::DefaultPass, 0,   18,  0, 1, 0, {3, 5}},
    {60,  B::CentredA,    0,   28,  0, 0, 0, kNone},
    {62,  B::CentredB,    0,   32,  0, 0, 0, kNone},
    {63,  B::DefaultPass, 0,   32,  0, 1, 0, {3, 5}},
    {64,  B::CentredB,    0,   34,  0, 0, 0, kNone},
    {65,  B::DefaultPass, 0,   34,  0, 1, 0, {3, 5}},
    {66,  B::CentredB,    0,   36,  0, 0, 0, kNone},
    {67,  B::DefaultPass, 0,   36,  0, 1, 0, {3, 5}},
    {68,  B::CentredB,    0,   38,  0, 0, 0, kNone},
    {73,  B::Frame,       0,   43,  0, 7, 0, kNone},
    {74,  B::Frame,       0,   43,  6, 7, 0, kNone},
    {79,  B::Frame,       0,   49,  0, 7, 0, kNone},
    {80,  B::DefaultPass, 0,   49,  0, 7, 0, {3, 5}},
    {81,  B::Frame,       0,   49,  0, 1, 2, kNone},
    {83,  B::CentredB,    0,  135,  0, 0, 0, kNone},
    {87,  B::CentredA,    0,   57,  0, 0, 0, kNone},
    {90,  B::Frame,       0,   60,  0, 1, 0, {27, 7}},
    {92,  B::Frame,       0,   60,  0, 1, 0, {28, 7}},
    {105, B::Frame,       0,   75,  2, 1, 0, kNone},
    {112, B::CentredB,    0,   82,  0, 0, 0, kNone},
    {118, B::Frame,       0,   88,  0, 1, 0, kNone},
    {119, B::DefaultPass, 0,   88,  0, 1, 0, {5, 5}},
    {127, B::Frame,       0,   95,  0, 7, 2, kNone},
    {135, B::Frame,       0,  105,  0, 8, 0, kNone},
    {138, B::Frame,       0,  108,  0, 1, 0, {27, 5}},
    {139, B::DefaultPass, 0,  108,  0, 1, 0, {28, 5}},
    {146, B::CentredB,    0,  138,  0, 0, 0, kNone},
    {148, B::CentredA,    0,  140,  0, 0, 0, kNone},
    {150, B::CentredB,    0,  137,  0, 0, 0, kNone},
    {151, B::Frame,       0,   60,  0, 1, 0, {29, 7}},
    {152, B::Frame,       0,   60,  0, 1, 0, {30, 7}},
    {156, B::GlyphPanel,  0,   -1,  0, 0, 0, kNone},
    {179, B::CentredB,    0,  147,  0, 0, 0, kNone},
    {187, B::CentredA,    0,  153,  0, 0, 0, kNone},
    {188, B::CentredA,    0,  154,  0, 0, 0, kNone},
    {189, B::CentredA,    0,  155,  0, 0, 0, kNone},
    {190, B::Frame,       0,   32,  0, 1, 0, kNone},
    {191, B::Frame,       0,   34,  0, 1, 0, kNone},
    {192, B::Frame,       0,   36,  0, 1, 0, kNone},
    {198, B::CentredB,    0,  168,  0, 0, 0, kNone},
    {200, B::CentredB,    0,  170,  0, 0, 0, kNone},
    {204, B::CentredA,    0,  174,  0, 0, 0, kNone},
    {206, B::CentredA,    0,  176,  0, 0, 0, kNone},
    {221, B::Column,      0,   -1,  0, 0, 0, kNone},
    {222, B::Column,      1,   -1,  0, 0, 0, kNone},
    {223, B::Column,      2,   -1,  0, 0, 0, kNone},
    {224, B::CentredA,    0,  194,  0, 0, 0, kNone},
    {225, B::DefaultPass, 0,  194,  0, 1, 0, {3, 5}},
    {226, B::CentredA,    0,  196,  0, 0, 0, kNone},
    {227, B::DefaultPass, 0,  196,  0, 1, 0, {3, 5}},
    {228, B::CentredA,    0,  198,  0, 0, 0, kNone},
    {229, B::DefaultPass, 0,  198,  0, 1, 0, {3, 5}},
    {230, B::CentredA,    0,  200,  0, 0, 0, kNone},
    {231, B::DefaultPass, 0,  200,  0, 1, 0, {3, 5}},
    {234, B::Frame,       0,  108,  0, 1, 0, kNone},
    {235, B::GlyphPanel,  1,   -1,  0, 0, 0, kNone},
    {236, B::GlyphPanel,  2,   -1,  0, 0, 0, kNone},
    {237, B::GlyphPanel,  3,   -1,  0, 0, 0, kNone},
    {238, B::GlyphPanel,  4,   -1,  0, 0, 0, kNone},
    {239, B::GlyphPanel,  5,   -1,  0, 0, 0, kNone},
    {240, B::GlyphPanel,  6,   -1,  0, 0, 0, kNone},
    {241, B::GlyphPanel,  7,   -1,  0, 0, 0, kNone},
    {242, B::GlyphPanel,  8,   -1,  0, 0, 0, kNone},
    {243, B::GlyphPanel,  9,   -1,  0, 0, 0, kNone},
    {244, B::Frame,       0,  194,  0, 1, 0, kNone},
    {245, B::Frame,       0,  196,  0, 1, 0, kNone},
    {246, B::Frame,       0,  198,  0, 1, 0, kNone},
    {247, B::Frame,       0,  200,  0, 1, 0, kNone},
    {248, B::Frame,       0,    2,  0, 7, 2, kNone},
    {249, B::CentredA,    0,  220,  0, 0, 0, kNone},
    {250, B::Frame,       0,  220,  0, 1, 0, kNone},
    {251, B::DefaultPass, 0,  220,  0, 1, 0, {3, 5}},
    {255, B::CentredB,    0,  226,  0, 0, 0, kNone},
    {256, B::Frame,       0,  226,  0, 1, 0, kNone},
    {258, B::CentredB,    0,  229,  0, 0, 0, kNone},
    {259, B::Frame,       0,  229,  0, 1, 0, kNone},
    {261, B::CentredB,    0,  232,  0, 0, 0, kNone},
    {262, B::Frame,       0,  232,  0, 1, 0, kNone},
    {267, B::Frame,       0,  237,  0, 7, 0, kNone},
    {268, B::Frame,       0,  237,  6, 7, 0, kNone},
    {269, B::GlyphPanel, 10,   -1,  0, 0, 0, kNone},
    {270, B::GlyphPanel, 11,   -1,  0, 0, 0, kNone},
    {271, B::GlyphPanel, 12,   -1,  0, 0, 0, kNone},
    {272, B::GlyphPanel, 13,   -1,  0, 0, 0, kNone},
    {273, B::GlyphPanel, 14,   -1,  0, 0, 0, kNone},
    {274, B::GlyphPanel, 15,   -1,  0, 0, 0, kNone},
    {279, B::Frame,       0,   97,  5, 2, 0, kNone},
    {280, B::Frame,       0,   98,  5, 2, 0, kNone},
    {283, B::Frame,       0,  155,  0, 7, 2, kNone},
    {284, B::GlyphPanel, 16,   -1,  0, 0, 0, kNone},
    {285, B::GlyphPanel, 17,   -1,  0, 0, 0, kNone},
    {286, B::GlyphPanel, 18,   -1,  0, 0, 0, kNone},
    {294, B::Frame,       0,   28,  0, 1, 0, {3, 5}},
    {295, B::Frame,       0,    1,  0, 1, 0, {3, 5}},
};
// clang-format on

// Solid tile cells 1978 to 1982 of the tile strip, laid side by side for actor type 1; the
// middle cell sits on the actor's position.
constexpr int kTileCellFirst = 1978;
constexpr int kTileCellCount = 5;
constexpr int kTileCellHandleX = 16;

constexpr const TSlotRule& PlayerRule() {
  return kSlotRules[0];
}

struct TDefaultPlacement {
  int16_t column = kDefaultColumn;
  uint8_t anchor = kDefaultAnchor;
};

constexpr TDefaultPlacement DefaultPlacement(int type) {
  for (const TDefaultRule& rule : kDefaultRules) {
    for (const int16_t t : rule.types) {
      if (t == 0) break;
      if (t == type) return {rule.column, rule.anchor};
    }
  }
  return {};
}

// The slot table lists each type once, in order, and its default-pass rows say what the
// default pass really gives those types.
constexpr bool SlotTableIsConsistent() {
  int previous = -1;
  for (const TSlotRule& rule : kSlotRules) {
    if (rule.type <= previous || rule.type >= kActorTypes) return false;
    previous = rule.type;
    if (rule.build != B::DefaultPass) continue;
    const TDefaultPlacement placement = DefaultPlacement(rule.type);
    if (rule.row != rule.type - kFirstActorRowType || rule.column != placement.column ||
        rule.anchor != placement.anchor || rule.flip != 0) {
      return false;
    }
  }
  return true;
}
static_assert(SlotTableIsConsistent());

// True when the overrides give `type` an image of its own, so that its default-pass image
// would only be thrown away.
constexpr bool Overridden(int type) {
  for (const TSlotRule& rule : kSlotRules) {
    if (rule.type == type) return rule.build != B::DefaultPass;
  }
  return false;
}

TImagePtr BuildSlot(const TSlotRule& rule, TComposer& composer, const TImageInfo* info,
                    TStream* stream) {
  switch (rule.build) {
    case B::Frame:
      return GetFrameImage(info, stream, rule.row, rule.column, rule.anchor, rule.flip);
    case B::CentredA:
      return ComposeCentred(composer, info, stream, rule.row, rule.column, TCentredBase::A);
    case B::CentredB:
      return ComposeCentred(composer, info, stream, rule.row, rule.column, TCentredBase::B);
    case B::GlyphPanel:
      return ComposeGlyphPanel(composer, info, stream, rule.arg);
    case B::Column:
      return ComposeColumn(composer, info, stream, rule.arg);
    case B::GlyphBlock:
      return ComposeGlyphBlock(composer, info, stream, rule.arg);
    case B::Player:
    case B::TileCells:
    case B::DefaultPass:
      break;
  }
  return nullptr;
}

// Building the slots never decodes more pixel memory than the table's budget: four times the
// pictures the frame data file holds (a 40-byte cell is 8 x 8 pixels of 4 bytes), at least
// 32 MiB and at most 128 MiB. That is far above what any game's actors need, and it keeps a
// small info file that names hundreds of the largest frames (frames past the end of the data
// decode as zeros) from making the table take gigabytes or decode for minutes. Every build is
// charged for the frames it decodes and the picture it makes; a slot whose build would pass
// what is left stays empty.
constexpr int64_t kMinTableBudget = int64_t{32} * 1024 * 1024;
constexpr int64_t kMaxTableBudget = 2 * kMaxPixmapBytes;
constexpr int64_t kCellFileBytes = 40;
constexpr int64_t kCellPixelBytes = 8 * 8 * 4;

int64_t TableBudget(int64_t dataFileSize) {
  const int64_t cells = std::max<int64_t>(dataFileSize, 0) / kCellFileBytes;
  // Compared before multiplying, so no file size can overflow.
  if (cells > kMaxTableBudget / (4 * kCellPixelBytes)) return kMaxTableBudget;
  return std::clamp(4 * cells * kCellPixelBytes, kMinTableBudget, kMaxTableBudget);
}

// The pixel memory frame (row, column) of `info` decodes to, 0 when it is not there.
int64_t FrameBytes(const TImageInfo* info, int32_t row, int32_t column) {
  if (!info->Valid(row, column)) return 0;
  const TVantorImageEntry& entry =
      info->FImageEntries[static_cast<size_t>(row)][static_cast<size_t>(column)];
  return int64_t{entry.FWidth} * entry.FHeight * kCellPixelBytes;
}

// The frames the builders of composite.cpp read besides the rule's own frame.
constexpr int32_t kCentredBaseARow = 29;
constexpr int32_t kCentredBaseBRow = 0;
constexpr int32_t kGlyphPanelRow = 125;
constexpr int32_t kColumnRow = 192;
constexpr int32_t kGlyphBlockRow = 79;
// The pictures the fixed-size builders make: the glyph panel is 16 x 32 pixels, the column
// 40 pixels wide and 6 * size + 14 cells high, the glyph block 24 x 16.
constexpr int64_t kGlyphPanelBytes = 16 * 32 * 4;
constexpr int64_t kColumnWidth = 40;
constexpr int64_t kGlyphBlockBytes = 24 * 16 * 4;

// What building the slot of `rule` costs: the frames it decodes and the picture it makes (a
// centred composite is the size of its base).
int64_t BuildBytes(const TSlotRule& rule, const TImageInfo* info) {
  switch (rule.build) {
    case B::Frame:
      return FrameBytes(info, rule.row, rule.column);
    case B::CentredA:
      return 2 * FrameBytes(info, kCentredBaseARow, 0) + FrameBytes(info, rule.row, rule.column);
    case B::CentredB:
      return 2 * FrameBytes(info, kCentredBaseBRow, 0) + FrameBytes(info, rule.row, rule.column);
    case B::GlyphPanel:
      return FrameBytes(info, kGlyphPanelRow, 0) + FrameBytes(info, kGlyphPanelRow, 1) +
             kGlyphPanelBytes;
    case B::Column:
      return FrameBytes(info, kColumnRow, 0) + FrameBytes(info, kColumnRow, 1) +
             kColumnWidth * (6 * int64_t{rule.arg} + 14) * 8 * 4;
    case B::GlyphBlock:
      return FrameBytes(info, kGlyphBlockRow, 0) + kGlyphBlockBytes;
    case B::Player:
    case B::TileCells:
    case B::DefaultPass:
      break;
  }
  return 0;
}

class TBuildBudget {
 public:
  explicit TBuildBudget(int64_t bytes) : left_(bytes) {}
  // True, and charged, when a build of `bytes` still fits.
  bool Take(int64_t bytes) {
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
  }

 private:
  int64_t left_;
};

void FillActorSlots(TActorImageTable& table, TComposer& composer, const TImageInfo* info,
                    TStream* stream, const TActorTypes* wanted) {
  const auto isWanted = [wanted](int type) {
    return !wanted || wanted->test(static_cast<size_t>(type));
  };
  TBuildBudget budget(TableBudget(stream->Size()));
  for (int type = 0; type < kActorTypes; ++type) {
    const TDefaultPlacement placement = DefaultPlacement(type);
    const int32_t row = type - kFirstActorRowType;
    TImagePtr& slot = table[static_cast<size_t>(type)];
    slot.reset();
    // The overrides below replace the slot whatever the default pass put there.
    if (Overridden(type)) continue;
    if (!budget.Take(FrameBytes(info, row, placement.column))) continue;
    if (!isWanted(type)) continue;
    slot = GetFrameImage(info, stream, row, placement.column, placement.anchor, 0);
  }
  for (const TSlotRule& rule : kSlotRules) {
    if (rule.build == B::Player || rule.build == B::TileCells || rule.build == B::DefaultPass) {
      continue;
    }
    TImagePtr& slot = table[static_cast<size_t>(rule.type)];
    slot.reset();
    if (!budget.Take(BuildBytes(rule, info))) continue;
    if (!isWanted(rule.type)) continue;
    slot = BuildSlot(rule, composer, info, stream);
  }
  // Stamps change pixels in place, never a slot's size.
  for (const TSlotRule& rule : kSlotRules) {
    if (rule.stamp.position == 0) continue;
    StampGlyph(composer, table[static_cast<size_t>(rule.type)].get(), rule.stamp.glyph,
               rule.stamp.position);
  }
}

// An actor info file of the level's folder, found in any case; its issues name `path`.
std::unique_ptr<TImageInfo> LoadCompanionInfo(const std::string& path, TLoadIssues& issues) {
  const TStreamPtr stream = OpenGameFile(path);
  if (!stream) return nullptr;
  TLoaded<TImageInfo> loaded = LoadImageInfo(*stream, path);
  issues.insert(issues.end(), loaded.issues.begin(), loaded.issues.end());
  return std::move(loaded.value);
}

}  // namespace

TImagePtr TileCellsImage(const TPixmap* tileStrip) {
  if (!tileStrip) return nullptr;
  // PixmapWindow gives nothing when the strip holds fewer than 1983 cells.
  TPixmapPtr cells = PixmapWindow(*tileStrip, 0, kTileCellFirst * 8, 8, kTileCellCount * 8);
  if (!cells) return nullptr;
  TPixmapPtr sheet = BuildCellSheet(cells.get(), 8, 8, 1, kTileCellCount);
  if (!sheet) return nullptr;
  TImagePtr image = ImageFromPixmap(*sheet);
  if (image) image->SetHandle(kTileCellHandleX, 0);
  return image;
}

TImagePtr TileCellsImage(const std::vector<TPixmapPtr>& tileCells) {
  if (tileCells.size() < size_t{kTileCellFirst + kTileCellCount}) return nullptr;
  TPixmapPtr sheet = CreatePixmap(kTileCellCount * 8, 8);
  for (int k = 0; k < kTileCellCount; ++k) {
    PastePixmap(*sheet, *tileCells[size_t{kTileCellFirst} + static_cast<size_t>(k)], k * 8, 0);
  }
  std::vector<TPixmapPtr> frames;
  frames.push_back(std::move(sheet));
  auto image = std::make_unique<TImage>(std::move(frames));
  image->SetHandle(kTileCellHandleX, 0);
  return image;
}

TLoadIssues FillActorImageTable(TActorImageTable& table, TComposer& composer,
                                const std::string& folder, const TPixmap* tileStrip,
                                const TActorTypes* wanted) {
  TLoadIssues issues;
  {
    const std::unique_ptr<TImageInfo> info = LoadCompanionInfo(folder + "ACTRINFO.MNI", issues);
    const TStreamPtr actors = OpenGameFile(folder + "ACTORS.MNI");
    if (info && actors) FillActorSlots(table, composer, info.get(), actors.get(), wanted);
  }
  {
    const std::string infoPath = folder + "PLYRINFO.MNI";
    const std::unique_ptr<TImageInfo> info = LoadCompanionInfo(infoPath, issues);
    const TStreamPtr players = OpenGameFile(folder + "PLAYERS.MNI");
    const TSlotRule& player = PlayerRule();
    table[0] = GetFrameImage(info.get(), players.get(), player.row, player.column, player.anchor,
                             player.flip);
    if (!table[0]) issues.push_back({TLoadIssueKind::PlayerPictureMissing, infoPath});
  }
  if (!wanted || wanted->test(1)) table[1] = TileCellsImage(tileStrip);
  return issues;
}

}  // namespace vantor
