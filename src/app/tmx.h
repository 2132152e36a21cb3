// A level as a Tiled map with its tilesets, and a Tiled map back into a level: the files of
// `vantor-tool tmx export` and `tmx import`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/level_tiled.h"
#include "formats/load_issue.h"
#include "graphics/level_graphics.h"
#include "platform/file_replace.h"
#include "platform/pixmap.h"

namespace vantor {

// A file of an export, relative to the map's folder, with its bytes; or a picture, with its
// pixels, encoded only when the file there does not already show them (a tile sheet as
// graphics export writes its sheets).
struct TExportFile {
  std::string name;
  std::vector<uint8_t> bytes;
  std::shared_ptr<const TPixmap> picture = {};
  bool gameSheet = false;
};

// Everything an export writes: the tileset files (TSX and PNG, the actor pictures in the
// folder "actors") and, last, the map itself.
struct TTmxExport {
  std::vector<TExportFile> tilesets;
  TExportFile map;
};

// The pictures of the four tilesets, in the layout BuildLevelTilesets names: the solid and
// masked tiles of `graphics` (transparent where an image is missing), the placeholder sheet
// (`graphics`' own, else the one this program draws), and frame 0 of every filled slot of
// the actor image table.
TPixmapPtr SolidTilesetPicture(const TLevelGraphics& graphics);
TPixmapPtr MaskedTilesetPicture(const TLevelGraphics& graphics);
TPixmapPtr PlaceholderTilesetPicture(const TLevelGraphics& graphics);
TActorGeometries ActorGeometries(const TLevelGraphics& graphics);

// The files of the export of `level` drawn with `graphics`: the map named `mapName`
// ("A1.tmx") and its tilesets. Each tileset's files are named by its kind and eight
// hexadecimal digits of the CRC-32 of its TSX text and its pictures' pixels, so exports of
// different games into one folder keep their own tilesets and exports of one game share them. False
// with `problem` set when the level is too large for a map or a picture cannot be encoded.
bool BuildTmxExport(const TLevelFile& level, const TLevelGraphics& graphics,
                    const std::string& mapName, TTmxExport& out, std::string& problem);

// Writes the export into `folder` ("" the current folder), made if needed with the folder of
// the actor pictures: each tileset file that does not already hold the same bytes, each
// picture that the file there does not already show pixel for pixel (compared by decoding
// that file, on several threads, so a kept picture is never encoded), and the map. Every target is
// checked before anything is written; every file is written under a temporary name, and only when
// all are written do they take their names, so a failure leaves the old files as they were and no
// temporary file behind. False with `path` and `problem` set for the file or folder that could not
// be written.
struct TExportCounts {
  int written = 0;
  int kept = 0;
};
bool WriteTmxExport(const TTmxExport& files, const std::string& folder, TExportCounts& counts,
                    std::string& path, std::string& problem,
                    const TWriteCalls& calls = SystemWriteCalls());

// Reads the level file at `path` as the viewer does, with the odd byte after its cell data;
// `issues` are the loader's. False with `problem` set when it cannot be read or loaded.
bool ReadLevelFile(const std::string& path, TLevelFile& level, TLoadIssues& issues,
                   std::string& problem);

// What reading a Tiled map gives besides the level: one warning line (without the path) for
// each thing the level holds otherwise than the map shows it, and the tileset files read.
struct TTmxImport {
  TLevelFile level;
  std::vector<std::string> warnings;
  std::vector<std::string> tilesetFiles;
};

// Reads the Tiled map at `path` (its tilesets relative to its folder) into a level. False
// with `problem` set, one line without the path.
bool ReadTmxLevel(const std::string& path, TTmxImport& out, std::string& problem);
bool ReadTmxLevel(const std::string& path, TLevelFile& level, std::string& problem);

// Why the header properties of a map of an earlier export (HasEarlierHeader) do not match
// the level read from it: the first "... (read-only)" property whose text is not what the
// level's header bytes show. Empty when they match or the map is of the current form.
std::string EarlierHeaderProblem(const TTiledProperties& properties, const TVantorMap& level);

}  // namespace vantor
