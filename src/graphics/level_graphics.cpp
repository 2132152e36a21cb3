#include "graphics/level_graphics.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "formats/game_folder.h"
#include "graphics/actor_table.h"
#include "graphics/placeholder_sheet.h"
#include "graphics/sheets.h"
#include "platform/parallel.h"
#include "platform/path.h"

namespace vantor {

namespace {

constexpr int kFontGlyphs = 100;

// The cells as one image when there are `count` of them, else null.
TImagePtr CellFrames(std::vector<TPixmapPtr>& cells, size_t count) {
  return cells.size() == count ? std::make_unique<TImage>(std::move(cells)) : nullptr;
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
  // the actor table, the longest, first. Slot 1 of the table is made of solid tile cells
  // and set once both are there. The issues are put together afterwards in the order the parts
  // have (tile files, placeholder sheet, actor table), and a tile file that gives no picture
  // makes its issue the only one, as when nothing after it had been read.
  auto graphics = std::make_unique<TLevelGraphics>();
  const std::string tilesPath = folder + "TILES.MNI";
  const std::string maskedPath = folder + "MASKTILE.MNI";
  std::optional<std::vector<TPixmapPtr>> tileCells;
  TImagePtr tileCellsImage;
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
        std::optional<std::vector<TPixmapPtr>> glyphs =
            LoadPlanarCells(ResolveGameFile(folder + "FONTS.MNI"), 1, kFontGlyphs);
        if (glyphs) graphics->font = CellFrames(*glyphs, kFontGlyphs);
        graphics->composer = std::make_unique<TComposer>(graphics->font.get());
        tableIssues = FillActorImageTable(graphics->actorImages, *graphics->composer, folder,
                                          nullptr, &tableTypes);
        break;
      }
      case 1:
        // The game's files are found in any case (a copy from a case-insensitive file
        // system); issues name them as formed here.
        tileCells = LoadPlanarCells(ResolveGameFile(tilesPath), 0, kSolidTiles);
        if (!tileCells) break;
        // Slot 1 of the actor table shows cells of the strip.
        if (!wanted || wanted->test(1)) tileCellsImage = TileCellsImage(*tileCells);
        graphics->solidTiles = CellFrames(*tileCells, kSolidTiles);
        break;
      case 2: {
        std::optional<std::vector<TPixmapPtr>> cells =
            LoadPlanarCells(ResolveGameFile(maskedPath), 3, kMaskedTiles);
        maskedRead = cells.has_value();
        if (cells) graphics->maskedTiles = CellFrames(*cells, kMaskedTiles);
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
  if (!tileCells) {
    loaded.issues.push_back({TLoadIssueKind::TileSheetUnreadable, tilesPath});
    return loaded;
  }
  if (!maskedRead) {
    loaded.issues.push_back({TLoadIssueKind::TileSheetUnreadable, maskedPath});
    return loaded;
  }
  graphics->actorImages[1] = std::move(tileCellsImage);
  loaded.issues = std::move(placeholderIssues);
  loaded.issues.insert(loaded.issues.end(), tableIssues.begin(), tableIssues.end());
  loaded.value = std::move(graphics);
  return loaded;
}

}  // namespace vantor
