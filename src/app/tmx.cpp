#include "app/tmx.h"

#include "app/report.h"
#include "graphics/placeholder_sheet.h"
#include "platform/file_replace.h"
#include "platform/path.h"
#include "platform/png.h"
#include "platform/stream.h"

namespace vantor {

namespace {

// The frames of `image` (count of them, 8 x 8 each) in rows of `columns`; transparent where
// the image is missing or has fewer frames.
TPixmapPtr TileSheet(const TImage* image, int count, int columns) {
  const int rows = (count + columns - 1) / columns;
  TPixmapPtr sheet = CreatePixmap(columns * kTiledCellPixels, rows * kTiledCellPixels);
  if (!sheet || !image) return sheet;
  const int frames = std::min(count, image->FrameCount());
  for (int i = 0; i < frames; ++i) {
    PastePixmap(*sheet, image->Frame(i), i % columns * kTiledCellPixels,
                i / columns * kTiledCellPixels);
  }
  return sheet;
}

TExportFile TextFile(std::string name, const std::string& text) {
  return {std::move(name), std::vector<uint8_t>(text.begin(), text.end())};
}

// Null `picture`: one that could not be made.
bool PngFile(std::string name, const TPixmap* picture, TTmxExport& out, std::string& problem) {
  TExportFile file{std::move(name), {}};
  // Indexed when the colours allow (they always do for the game's 16 colours).
  if (!picture ||
      !EncodePng(*picture, file.bytes, TPngOptions{.allowPalette = true, .fast = true})) {
    problem = "the picture " + file.name + " cannot be encoded";
    return false;
  }
  out.tilesets.push_back(std::move(file));
  return true;
}

// The level report's names and flags, for people reading the map's properties; the import
// takes none of them.
void AddReportProperties(const TVantorMap& level, TTiledProperties& properties) {
  auto text = [&properties](std::string name, std::string value) {
    properties.push_back({std::move(name), "string", std::move(value)});
  };
  text("Backdrop file (read-only)", BackdropName(level.Backdrop & 0x1F));
  text("Rain (read-only)", YesNo(level.Backdrop & 0x20));
  text("X-scrolling BD (read-only)", YesNo(level.Backdrop & 0x80));
  text("Y-scrolling BD (read-only)", YesNo(level.Backdrop & 0x40));
  text("Music file (read-only)", MusicName(static_cast<uint8_t>(level.Music >> 3)));
  text("Animation type (read-only)", std::to_string(level.Music & 0x07));
}

}  // namespace

TPixmapPtr SolidTilesetPicture(const TLevelGraphics& graphics) {
  return TileSheet(graphics.SolidTiles.get(), kTiledSolidTiles, kSolidColumns);
}

TPixmapPtr MaskedTilesetPicture(const TLevelGraphics& graphics) {
  return TileSheet(graphics.MaskedTiles.get(), kTiledMaskedTiles, kMaskedColumns);
}

TPixmapPtr PlaceholderTilesetPicture(const TLevelGraphics& graphics) {
  if (graphics.Placeholders) {
    return TileSheet(graphics.Placeholders.get(), kTiledActorTypes, kPlaceholderTileColumns);
  }
  // Without objects.png the sheet the build would have placed there.
  TPixmapPtr own = BuildPlaceholderSheet();
  TImagePtr frames = own ? LoadImageFrames(*own, 8, 8, 0, kTiledActorTypes) : nullptr;
  return TileSheet(frames.get(), kTiledActorTypes, kPlaceholderTileColumns);
}

TActorPictures ActorPictures(const TLevelGraphics& graphics) {
  TActorPictures pictures;
  for (int type = 0; type < kTiledActorTypes; ++type) {
    const TImage* image = graphics.ActorImages[static_cast<size_t>(type)].get();
    if (image) {
      pictures[static_cast<size_t>(type)] =
          TActorPicture{image->Width(), image->Height(), image->HandleX(), image->HandleY()};
    }
  }
  return pictures;
}

bool BuildTmxExport(const TLevelFile& level, const TLevelGraphics& graphics,
                    const std::string& mapName, TTmxExport& out, std::string& problem) {
  out = TTmxExport{};
  const TLevelTilesets tilesets = BuildLevelTilesets(ActorPictures(graphics));
  TTiledMap map;
  if (!LevelToTiledMap(level, tilesets, map, problem)) return false;
  AddReportProperties(level.map, map.properties);

  if (!PngFile(tilesets.solid.image, SolidTilesetPicture(graphics).get(), out, problem) ||
      !PngFile(tilesets.masked.image, MaskedTilesetPicture(graphics).get(), out, problem) ||
      !PngFile(tilesets.placeholders.image, PlaceholderTilesetPicture(graphics).get(), out,
               problem)) {
    return false;
  }
  for (const TTiledTileset* t : {&tilesets.solid, &tilesets.masked, &tilesets.placeholders}) {
    out.tilesets.push_back(TextFile(t->source, WriteTsx(*t)));
  }
  if (!tilesets.actors.tiles.empty()) {
    for (const TTiledTile& tile : tilesets.actors.tiles) {
      const TImage& image = *graphics.ActorImages[static_cast<size_t>(tile.id)];
      if (!PngFile(tile.image, &image.Frame(0), out, problem)) return false;
    }
    out.tilesets.push_back(TextFile(tilesets.actors.source, WriteTsx(tilesets.actors)));
  }
  out.map = TextFile(mapName, WriteTmx(map));
  if (static_cast<int64_t>(out.map.bytes.size()) > kTiledMaxFileBytes) {
    problem = "its map would be larger than the " + std::to_string(kTiledMaxFileBytes >> 20) +
              " MiB a map is read back up to";
    return false;
  }
  return true;
}

bool WriteTmxExport(const TTmxExport& files, const std::string& folder, TExportCounts& counts,
                    std::string& failedPath, std::string& problem) {
  bool madeActors = false;
  auto write = [&](const TExportFile& file, bool keepSame) {
    if (!madeActors && file.name.find('/') != std::string::npos) {
      const std::string sub = JoinPath(folder, ExtractDir(file.name));
      if (FileType(sub) != TFileType::Folder && !CreateDir(sub)) {
        failedPath = sub;
        problem = CreateFolderProblem(sub);
        if (problem.empty()) problem = "cannot create the folder";
        return false;
      }
      madeActors = true;
    }
    const std::string path = JoinPath(folder, file.name);
    const TFileUpdate result =
        keepSame ? UpdateFile(path, file.bytes)
                 : (ReplaceFile(path, file.bytes) ? TFileUpdate::Written : TFileUpdate::Failed);
    if (result == TFileUpdate::Failed) {
      failedPath = path;
      problem = FileWriteProblem(path);
      return false;
    }
    ++(result == TFileUpdate::Kept ? counts.kept : counts.written);
    return true;
  };
  for (const TExportFile& file : files.tilesets) {
    if (!write(file, true)) return false;
  }
  return write(files.map, false);
}

bool ReadLevelFile(const std::string& path, TNotifier& notify, TLevelFile& level,
                   std::string& problem) {
  TStreamPtr stream = OpenRead(path);
  if (!stream) {
    problem = FileReadProblem(path);
    if (problem.empty()) problem = "cannot be opened";
    return false;
  }
  std::unique_ptr<TVantorMap> map = LoadMap(*stream, notify);
  if (!map) {
    problem = "is not a usable level map";
    return false;
  }
  level.map = std::move(*map);
  // The cell data starts after the last whole actor record; half a word after it is the
  // byte the loader leaves out.
  const int64_t size = stream->Size();
  const auto cellStart = static_cast<int64_t>(6 + 6 * level.map.Actors.size());
  level.trailingByte.reset();
  if (size > cellStart && (size - cellStart) % 2 == 1 && stream->Seek(size - 1) == size - 1) {
    level.trailingByte = stream->ReadByte();
  }
  return true;
}

bool ReadTmxLevel(const std::string& path, TLevelFile& level, std::string& problem) {
  TStreamPtr stream = OpenRead(path);
  if (!stream) {
    problem = FileReadProblem(path);
    if (problem.empty()) problem = "cannot be opened";
    return false;
  }
  const std::string folder = ExtractDir(path);
  const TTilesetOpener open = [&folder](const std::string& source) -> TStreamPtr {
    if (source.empty()) return nullptr;
    const bool absolute = source[0] == kPathSeparator;
    // OpenRead opens plain files only, without waiting on a pipe the map may name.
    return OpenRead(absolute ? source : JoinPath(folder, source));
  };
  const std::unique_ptr<TTiledMap> map = ReadTiledMap(*stream, open, problem);
  return map && TiledMapToLevel(*map, level, problem);
}

}  // namespace vantor
