#include "graphics/level_graphics.h"

#include "formats/game_folder.h"
#include "graphics/actor_table.h"
#include "graphics/placeholder_sheet.h"
#include "graphics/sheets.h"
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
  TLoaded<TLevelGraphics> loaded;
  auto graphics = std::make_unique<TLevelGraphics>();

  // The game's files are found in any case (a copy from a case-insensitive file system);
  // issues name them as formed here. The solid tile strip stays until the actor table has
  // cut actor type 1 out of it.
  const std::string tilesPath = folder + "TILES.MNI";
  TPixmapPtr tileStrip = LoadPlanarPixmap(ResolveGameFile(tilesPath), 0);
  if (!tileStrip) {
    loaded.issues.push_back({TLoadIssueKind::TileSheetUnreadable, tilesPath});
    return loaded;
  }
  graphics->solidTiles = StripFrames(tileStrip.get(), kSolidTiles);

  const std::string maskedPath = folder + "MASKTILE.MNI";
  {
    TPixmapPtr maskedStrip = LoadMaskedPlanarPixmap(ResolveGameFile(maskedPath));
    if (!maskedStrip) {
      loaded.issues.push_back({TLoadIssueKind::TileSheetUnreadable, maskedPath});
      return loaded;
    }
    graphics->maskedTiles = StripFrames(maskedStrip.get(), kMaskedTiles);
  }

  {
    TLoaded<TImage> placeholders = LoadPlaceholderSheet(objectsPng);
    graphics->placeholders = std::move(placeholders.value);
    loaded.issues = std::move(placeholders.issues);
  }

  {
    TPixmapPtr fontStrip = LoadPlanarPixmap(ResolveGameFile(folder + "FONTS.MNI"), 1);
    graphics->font = StripFrames(fontStrip.get(), kFontGlyphs);
  }

  graphics->composer = std::make_unique<TComposer>(graphics->font.get());
  const TLoadIssues tableIssues = FillActorImageTable(graphics->actorImages, *graphics->composer,
                                                      folder, tileStrip.get(), wanted);
  loaded.issues.insert(loaded.issues.end(), tableIssues.begin(), tableIssues.end());
  loaded.value = std::move(graphics);
  return loaded;
}

}  // namespace vantor
