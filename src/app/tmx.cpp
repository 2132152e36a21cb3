#include "app/tmx.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "app/report.h"
#include "codec/game_pictures.h"
#include "formats/game_folder.h"
#include "graphics/placeholder_sheet.h"
#include "platform/file_replace.h"
#include "platform/parallel.h"
#include "platform/path.h"
#include "platform/png.h"
#include "platform/stream.h"

namespace vantor {

namespace {

// The frames of `image` (count of them, 8 x 8 each) in rows of `columns`; transparent where
// the image is missing or has fewer frames.
TPixmapPtr TileSheet(const TImage* image, int count, int columns) {
  const int rows = (count + columns - 1) / columns;
  TPixmapPtr sheet = CreatePixmap(columns * kCellPixels, rows * kCellPixels);
  if (!sheet || !image) return sheet;
  const int frames = std::min(count, image->FrameCount());
  for (int i = 0; i < frames; ++i) {
    PastePixmap(*sheet, image->Frame(i), i % columns * kCellPixels, i / columns * kCellPixels);
  }
  return sheet;
}

TExportFile TextFile(std::string name, const std::string& text) {
  return {std::move(name), std::vector<uint8_t>(text.begin(), text.end())};
}

// Null `picture`: one that could not be made.
bool PngFile(std::string name, std::shared_ptr<const TPixmap> picture, TTmxExport& out,
             std::string& problem, bool gameSheet = false) {
  if (!picture || picture->Width() == 0 || picture->Height() == 0) {
    problem = "the picture " + name + " cannot be encoded";
    return false;
  }
  out.tilesets.push_back({std::move(name), {}, std::move(picture), gameSheet});
  return true;
}

// The PNG file of an export's picture. A tile sheet is written as graphics export writes
// its sheets: colour numbers in the game's palette, the 16 transparent ones too where the
// sheet has a transparent pixel. Any other picture is indexed when the colours allow (they
// always do for the game's 16 colours), with the fast setting.
bool EncodeExportPicture(const TExportFile& file, std::vector<uint8_t>& bytes) {
  if (file.gameSheet) {
    const TIndexedPicture picture = PictureOfGamePixels(*file.picture);
    return EncodeGamePicture(picture, HasTransparentPixels(picture), bytes);
  }
  return EncodePng(*file.picture, bytes, TPngOptions{.allowPalette = true, .fast = true});
}

// The CRC-32 of content, continued from `crc`.
uint32_t Crc(uint32_t crc, const uint8_t* data, size_t size) {
  // zlib takes at most 4 GiB at a time; a pixmap holds at most 64 MiB.
  return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
}
uint32_t Crc(uint32_t crc, std::string_view text) {
  return Crc(crc, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
// A picture's size and pixels; a missing one counts as its own mark.
uint32_t Crc(uint32_t crc, const TPixmap* picture) {
  if (!picture) return Crc(crc, "none;");
  crc = Crc(crc, std::to_string(picture->Width()) + "x" + std::to_string(picture->Height()) + ";");
  return Crc(crc, picture->Data(), static_cast<size_t>(picture->Pitch()) * picture->Height());
}

std::string Stem(const char* kind, uint32_t crc) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "-%08lx", static_cast<unsigned long>(crc));
  return kind + std::string(digits);
}

// The level report's names and flags as the map properties of an earlier export showed
// them; such a map is checked against them.
TTiledProperties EarlierReportProperties(const TVantorMap& level) {
  TTiledProperties properties;
  auto text = [&properties](std::string name, std::string value) {
    properties.push_back({std::move(name), "string", std::move(value)});
  };
  text("Backdrop file (read-only)", BackdropName(level.Backdrop & 0x1F));
  text("Rain (read-only)", YesNo(level.Backdrop & 0x20));
  text("X-scrolling BD (read-only)", YesNo(level.Backdrop & 0x80));
  text("Y-scrolling BD (read-only)", YesNo(level.Backdrop & 0x40));
  text("Music file (read-only)", MusicName(static_cast<uint8_t>(level.Music >> 3)));
  text("Animation type (read-only)", std::to_string(level.Music & 0x07));
  return properties;
}

// The stems of the tileset files of an export with these pictures: each tileset's kind and
// the CRC-32 of its TSX text (as the plain stems name its files) and its pictures' pixels.
// An unchanged game keeps its names; games that differ in anything their tilesets' files
// hold get names of their own.
TTilesetStems TilesetStems(const TLevelGraphics& graphics, const TActorGeometries& pictures,
                           const TPixmap* solid, const TPixmap* masked,
                           const TPixmap* placeholders) {
  const TLevelTilesets plain = BuildLevelTilesets(pictures);
  auto grid = [](const TTiledTileset& tileset, const TPixmap* picture) {
    return Stem(tileset.name.c_str(), Crc(Crc(0, WriteTsx(tileset)), picture));
  };
  TTilesetStems stems;
  stems.solid = grid(plain.solid, solid);
  stems.masked = grid(plain.masked, masked);
  stems.placeholders = grid(plain.placeholders, placeholders);
  uint32_t crc = Crc(0, WriteTsx(plain.actors));
  for (const TTiledTile& tile : plain.actors.tiles) {
    crc = Crc(crc, &graphics.actorImages[static_cast<size_t>(tile.id)]->Frame(0));
  }
  stems.actors = Stem(plain.actors.name.c_str(), crc);
  return stems;
}

}  // namespace

TPixmapPtr SolidTilesetPicture(const TLevelGraphics& graphics) {
  return TileSheet(graphics.solidTiles.get(), kSolidTiles, kSolidColumns);
}

TPixmapPtr MaskedTilesetPicture(const TLevelGraphics& graphics) {
  return TileSheet(graphics.maskedTiles.get(), kMaskedTiles, kMaskedColumns);
}

TPixmapPtr PlaceholderTilesetPicture(const TLevelGraphics& graphics) {
  if (graphics.placeholders) {
    return TileSheet(graphics.placeholders.get(), kActorTypes, kPlaceholderTileColumns);
  }
  // Without objects.png the sheet the build would have placed there.
  TPixmapPtr own = BuildPlaceholderSheet();
  TImagePtr frames =
      own ? LoadImageFrames(*own, kCellPixels, kCellPixels, 0, kActorTypes) : nullptr;
  return TileSheet(frames.get(), kActorTypes, kPlaceholderTileColumns);
}

TActorGeometries ActorGeometries(const TLevelGraphics& graphics) {
  TActorGeometries pictures;
  for (int type = 0; type < kActorTypes; ++type) {
    const TImage* image = graphics.actorImages[static_cast<size_t>(type)].get();
    if (image) {
      pictures[static_cast<size_t>(type)] =
          TActorGeometry{image->Width(), image->Height(), image->HandleX(), image->HandleY()};
    }
  }
  return pictures;
}

bool BuildTmxExport(const TLevelFile& level, const TLevelGraphics& graphics,
                    const std::string& mapName, TTmxExport& out, std::string& problem) {
  out = TTmxExport{};
  const TActorGeometries pictures = ActorGeometries(graphics);
  std::shared_ptr<const TPixmap> solid = SolidTilesetPicture(graphics);
  std::shared_ptr<const TPixmap> masked = MaskedTilesetPicture(graphics);
  std::shared_ptr<const TPixmap> placeholders = PlaceholderTilesetPicture(graphics);
  const TLevelTilesets tilesets = BuildLevelTilesets(
      pictures, TilesetStems(graphics, pictures, solid.get(), masked.get(), placeholders.get()));
  TTiledMap map;
  if (!LevelToTiledMap(level, tilesets, map, problem)) return false;

  if (!PngFile(tilesets.solid.image, std::move(solid), out, problem, true) ||
      !PngFile(tilesets.masked.image, std::move(masked), out, problem, true) ||
      !PngFile(tilesets.placeholders.image, std::move(placeholders), out, problem)) {
    return false;
  }
  for (const TTiledTileset* t : {&tilesets.solid, &tilesets.masked, &tilesets.placeholders}) {
    out.tilesets.push_back(TextFile(t->source, WriteTsx(*t)));
  }
  if (!tilesets.actors.tiles.empty()) {
    for (const TTiledTile& tile : tilesets.actors.tiles) {
      const TImage& image = *graphics.actorImages[static_cast<size_t>(tile.id)];
      if (!PngFile(tile.image, std::make_shared<const TPixmap>(image.Frame(0)), out, problem)) {
        return false;
      }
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

namespace {

// The folders an export writes into, the map's own first, each once.
std::vector<std::string> ExportFolders(const TTmxExport& files, const std::string& folder) {
  std::vector<std::string> folders;
  if (!folder.empty()) folders.push_back(folder);
  for (const TExportFile& file : files.tilesets) {
    const std::string sub = ExtractDir(file.name);
    if (sub.empty()) continue;
    const std::string path = JoinPath(folder, sub);
    if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(path);
  }
  return folders;
}

// What is wrong with `path` as a folder the export writes into; empty when it is one or is
// not there yet (it is then made).
std::string ExportFolderProblem(const std::string& path) {
  if (FileType(path) == TFileType::Folder) return {};
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
    // Not there: CreateDir makes it and the folders above it, unless a file is in the way.
    const std::string problem = CreateFolderProblem(path);
    return problem.find(" is a file") != std::string::npos ? problem : std::string();
  }
  return "is not a folder";
}

}  // namespace

bool WriteTmxExport(const TTmxExport& files, const std::string& folder, TExportCounts& counts,
                    std::string& failedPath, std::string& problem, const TWriteCalls& calls) {
  const auto fail = [&](const std::string& path, std::string why) {
    failedPath = path;
    problem = std::move(why);
    return false;
  };
  std::vector<const TExportFile*> all;
  for (const TExportFile& file : files.tilesets) all.push_back(&file);
  all.push_back(&files.map);

  // Every target is looked at before anything is made or written.
  const std::vector<std::string> folders = ExportFolders(files, folder);
  for (const std::string& path : folders) {
    if (std::string why = ExportFolderProblem(path); !why.empty()) return fail(path, why);
  }
  // On several threads, each only reading: whether the target may be replaced, whether the
  // file there already holds it (a picture compared by its pixels, so a kept picture is never
  // encoded) and, where not, the picture's bytes.
  struct TTarget {
    bool refused = false;  // a target that may not be replaced, for the reason in `error`
    int error = 0;
    bool kept = false;
    bool failed = false;  // a picture that could not be encoded
    std::vector<uint8_t> encoded;
  };
  std::vector<TTarget> targets(all.size());
  ForEachItem(all.size(), DefaultWorkThreads(), [&](unsigned, size_t i) {
    const TExportFile& file = *all[i];
    TTarget& target = targets[i];
    const std::string path = JoinPath(folder, file.name);
    struct stat st {};
    const bool present = ::lstat(path.c_str(), &st) == 0;
    if (present && !CanReplace(path)) {
      target.refused = true;
      target.error = errno;
      return;
    }
    if (file.picture) {
      target.kept = present && PngFileShows(path, *file.picture);
      target.failed = !target.kept && !EncodeExportPicture(file, target.encoded);
    } else if (present) {
      // A map that is a link is replaced with a file of its own; a tileset file is kept.
      target.kept =
          &file == &files.map ? HoldsExactly(path, file.bytes) : SameContent(path, file.bytes);
    }
  });
  for (size_t i = 0; i < all.size(); ++i) {
    if (targets[i].refused) {
      const std::string path = JoinPath(folder, all[i]->name);
      return fail(path, FileWriteProblem(path, targets[i].error));
    }
  }

  // Folders made here are taken away again when the export fails (only while empty).
  std::vector<std::string> made;
  const auto unmake = [&made] {
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
  };
  for (const std::string& path : folders) {
    if (FileType(path) == TFileType::Folder) continue;
    if (!CreateDir(path)) {
      std::string why = CreateFolderProblem(path);
      unmake();
      return fail(path, why.empty() ? "cannot create the folder" : why);
    }
    made.push_back(path);
  }
  for (size_t i = 0; i < all.size(); ++i) {
    if (targets[i].failed) {
      unmake();
      return fail(JoinPath(folder, all[i]->name), "cannot be encoded");
    }
  }

  // Every file is written under a temporary name, and only then do they all take their names.
  TFileBatch batch(calls);
  int written = 0;
  int kept = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    const TExportFile* file = all[i];
    if (targets[i].kept) {
      ++kept;
      continue;
    }
    const std::string path = JoinPath(folder, file->name);
    const std::vector<uint8_t>& bytes = file->picture ? targets[i].encoded : file->bytes;
    if (batch.Stage(path, bytes, false) == TFileUpdate::Failed) {
      const int error = errno;
      batch.DiscardAll();
      unmake();
      return fail(path, FileWriteProblem(path, error));
    }
    ++written;
  }
  std::string renameFailed;
  if (!batch.PublishAll(renameFailed)) {
    const int error = errno;
    return fail(renameFailed, FileWriteProblem(renameFailed, error));
  }
  counts.written += written;
  counts.kept += kept;
  return true;
}

bool ReadLevelFile(const std::string& path, TLevelFile& level, TLoadIssues& issues,
                   std::string& problem) {
  issues.clear();
  TStreamPtr stream = OpenGamePath(path);
  if (!stream) {
    problem = GamePathProblem(path);
    if (problem.empty()) problem = "cannot be opened";
    return false;
  }
  TLoaded<TVantorMap> map = LoadMap(*stream);
  issues = std::move(map.issues);
  if (!map.value) {
    problem = "is not a usable level map";
    return false;
  }
  level.map = std::move(*map.value);
  // The cell data starts after the last whole actor record; half a word after it is the
  // byte the loader leaves out.
  const int64_t size = stream->Size();
  const int64_t cellStart = LevelCellsOffset(static_cast<int64_t>(level.map.Actors.size()));
  level.trailingByte.reset();
  if (size > cellStart && (size - cellStart) % 2 == 1 && stream->Seek(size - 1) == size - 1) {
    level.trailingByte = stream->ReadByte();
  }
  return true;
}

std::string EarlierHeaderProblem(const TTiledProperties& properties, const TVantorMap& level) {
  if (!HasEarlierHeader(properties)) return {};
  for (const TTiledProperty& shown : EarlierReportProperties(level)) {
    const TTiledProperty* p = FindProperty(properties, shown.name);
    if (!p || p->value == shown.value) continue;
    return "map property '" + shown.name + "' is '" + EscapedName(p->value) + "', but Backdrop " +
           std::to_string(level.Backdrop) + " and Music " + std::to_string(level.Music) + " say '" +
           shown.value +
           "'; a map of an earlier export takes its header from those two: export the level "
           "again to edit the header";
  }
  return {};
}

bool ReadTmxLevel(const std::string& path, TTmxImport& out, std::string& problem) {
  out.warnings.clear();
  out.tilesetFiles.clear();
  TStreamPtr stream = OpenRead(path);
  if (!stream) {
    problem = FileReadProblem(path);
    if (problem.empty()) problem = "cannot be opened";
    return false;
  }
  const std::string folder = ExtractDir(path);
  const TTilesetOpener open = [&folder, &out](const std::string& source) -> TStreamPtr {
    if (source.empty()) return nullptr;
    const bool absolute = source[0] == kPathSeparator;
    const std::string file = absolute ? source : JoinPath(folder, source);
    // OpenRead opens plain files only, without waiting on a pipe the map may name.
    TStreamPtr tileset = OpenRead(file);
    if (tileset) out.tilesetFiles.push_back(file);
    return tileset;
  };
  const std::unique_ptr<TTiledMap> map = ReadTiledMap(*stream, open, problem);
  if (!map || !TiledMapToLevel(*map, out.level, out.warnings, problem)) return false;
  problem = EarlierHeaderProblem(map->properties, out.level.map);
  return problem.empty();
}

bool ReadTmxLevel(const std::string& path, TLevelFile& level, std::string& problem) {
  TTmxImport read;
  if (!ReadTmxLevel(path, read, problem)) return false;
  level = std::move(read.level);
  return true;
}

}  // namespace vantor
