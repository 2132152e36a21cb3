#include "graphics/level_graphics.h"

#include <algorithm>

#include "formats/game_folder.h"
#include "graphics/actor_table.h"
#include "graphics/placeholder_sheet.h"
#include "graphics/sheets.h"
#include "platform/parallel.h"
#include "platform/path.h"

namespace vantor {

namespace {

constexpr int kFontGlyphs = 100;

// The strip cut into `count` 8 x 8 frames; null when the strip holds fewer cells.
TImagePtr StripFrames(const TPixmap* strip, int count) {
  return strip ? LoadImageFrames(*strip, kCellPixels, kCellPixels, 0, count) : nullptr;
}

}  // namespace

TActorTypes ActorTypesOf(const TVantorMap& level) {
  TActorTypes types;
  for (const TVantorActorStruct& actor : level.Actors) {
    if (actor.ActorType < kActorTypes) types.set(actor.ActorType);
  }
  return types;
}

TLoaded<TLevelGraphics> LoadLevelGraphics(const std::string& folder, const std::string& objectsPng,
                                          const TActorTypes* wanted) {
  // The files are independent of each other, so each part is loaded on a thread of its own;
  // the actor table, the longest, first. Slot 1 of the table is cut out of the solid tile
  // strip once both are there. The issues are put together afterwards in the order the parts
  // have (tile files, placeholder sheet, actor table), and a tile file that gives no picture
  // makes its issue the only one, as when nothing after it had been read.
  auto graphics = std::make_unique<TLevelGraphics>();
  const std::string tilesPath = folder + "TILES.MNI";
  const std::string maskedPath = folder + "MASKTILE.MNI";
  TPixmapPtr tileStrip;
  bool maskedRead = false;
  TLoadIssues placeholderIssues;
  TLoadIssues tableIssues;
  // The table is filled without the strip; slot 1 is set below.
  TActorTypes tableTypes;
  tableTypes.set();
  if (wanted) tableTypes = *wanted;
  tableTypes.reset(1);

  const auto loadPart = [&](unsigned /*thread*/, size_t part) {
    switch (part) {
      case 0: {
        TPixmapPtr fontStrip = LoadPlanarPixmap(ResolveGameFile(folder + "FONTS.MNI"), 1);
        graphics->font = StripFrames(fontStrip.get(), kFontGlyphs);
        graphics->composer = std::make_unique<TComposer>(graphics->font.get());
        tableIssues = FillActorImageTable(graphics->actorImages, *graphics->composer, folder,
                                          nullptr, &tableTypes);
        break;
      }
      case 1:
        // The game's files are found in any case (a copy from a case-insensitive file
        // system); issues name them as formed here.
        tileStrip = LoadPlanarPixmap(ResolveGameFile(tilesPath), 0);
        graphics->solidTiles = StripFrames(tileStrip.get(), kSolidTiles);
        break;
      case 2: {
        TPixmapPtr maskedStrip = LoadMaskedPlanarPixmap(ResolveGameFile(maskedPath));
        maskedRead = maskedStrip != nullptr;
        graphics->maskedTiles = StripFrames(maskedStrip.get(), kMaskedTiles);
        break;
      }
      case 3: {
        TLoaded<TImage> placeholders = LoadPlaceholderSheet(objectsPng);
        graphics->placeholders = std::move(placeholders.value);
        placeholderIssues = std::move(placeholders.issues);
        break;
      }
      default:
        break;
    }
  };
  constexpr size_t kParts = 4;
  ForEachItem(kParts, std::min<unsigned>(kParts, DefaultWorkThreads()), loadPart);

  TLoaded<TLevelGraphics> loaded;
  if (!tileStrip) {
    loaded.issues.push_back({TLoadIssueKind::TileSheetUnreadable, tilesPath});
    return loaded;
  }
  if (!maskedRead) {
    loaded.issues.push_back({TLoadIssueKind::TileSheetUnreadable, maskedPath});
    return loaded;
  }
  if (!wanted || wanted->test(1)) graphics->actorImages[1] = TileCellsImage(tileStrip.get());
  loaded.issues = std::move(placeholderIssues);
  loaded.issues.insert(loaded.issues.end(), tableIssues.begin(), tableIssues.end());
  loaded.value = std::move(graphics);
  return loaded;
}

}  // namespace vantor
