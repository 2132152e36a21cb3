// Every graphics file of a game as PNG pictures with graphics.json, and the pictures back
// into the files' bytes: the conversion alone, over bytes in memory. The caller reads the
// game's files and the pictures and writes what changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/game_pictures.h"
#include "codec/graphics_manifest.h"
#include "graphics/backdrop.h"
#include "platform/pixmap.h"

namespace vantor {

struct TGameFile {
  std::string name;  // the game's name of it, or a picture's path inside the export
  std::vector<uint8_t> bytes;
};

// The tile and font files and their sheets: cells 0 for the font means file size / 40.
struct TSheetKind {
  std::string_view file;
  std::string_view picture;
  TCellCoding coding;
  int cells;
};
inline constexpr TSheetKind kTileSheets[] = {
    {"TILES.MNI", "solid.png", TCellCoding::Solid, 2000},
    {"MASKTILE.MNI", "masked.png", TCellCoding::Masked, 1000},
    {"FONTS.MNI", "font.png", TCellCoding::FontMask, 0},
};
// A backdrop BD*.MNI is kBackdropCells solid cells (graphics/backdrop.h), a picture of 40 x 18
// cells.

// The actor info files with their graphics files and the folders of their frame pictures.
struct TActorSetKind {
  std::string_view info;
  std::string_view graphics;
  std::string_view folder;
};
inline constexpr TActorSetKind kActorSets[] = {
    {"ACTRINFO.MNI", "ACTORS.MNI", "actors"},
    {"PLYRINFO.MNI", "PLAYERS.MNI", "players"},
};

// True for a backdrop's name: BD*.MNI in any case.
bool IsBackdropName(std::string_view name);
// The sheet of the tile, font or backdrop file `name` (matched in any case) of `size`
// bytes; none for another name and for a font too short for one cell.
std::optional<TManifestSheet> SheetOfFile(std::string_view name, int64_t size);
// "actors/003-01.png": row and frame in decimal, at least 3 and 2 digits.
std::string FramePictureName(std::string_view folder, int row, int frame);

// ---- export ----------------------------------------------------------------------------

struct TActorSetFiles {
  TGameFile info;
  TGameFile graphics;
  std::string folder;  // "actors"
};

struct TGraphicsSource {
  // Each with its sheet (from SheetOfFile).
  std::vector<std::pair<TManifestSheet, TGameFile>> sheets;
  std::vector<TActorSetFiles> actorSets;
};

// What an export leaves out, one line each: `file` is the game's file it is about.
struct TGraphicsNote {
  std::string file;
  std::string text;
};

struct TGraphicsExport {
  // Every picture (paths inside the export, "solid.png", "actors/000-00.png"), then
  // graphics.json.
  std::vector<TGameFile> files;
  TGraphicsManifest manifest;
  std::vector<TGraphicsNote> notes;
};

// The pictures and the manifest of `source`. A record gets no picture when its frame is
// empty, lies outside the graphics file (as the reader finds it), is larger than a picture
// may be, or would take the export past the budget of the sprite export; each such kind is
// one note. An info file the reader refuses is one note and no actor set. The pictures are
// encoded on up to `threads` threads (0: DefaultWorkThreads); the files are the same for any
// number.
TGraphicsExport ExportGraphics(const TGraphicsSource& source, unsigned threads = 0);

// ---- import ----------------------------------------------------------------------------

// The pictures of an export, by their paths inside it.
class TPictureSource {
 public:
  virtual ~TPictureSource() = default;
  // The picture as RGBA samples (LoadPngSamples); null with `problem` in a few words ("no
  // such file", "is not a PNG file or is damaged"). Called from several threads at once.
  virtual TPixmapPtr Load(const std::string& name, std::string& problem) = 0;
};

// Why an import writes nothing: which file is at fault and what is wrong, in one line.
struct TImportRefusal {
  enum class TWhere : uint8_t {
    Picture,   // `name` is a picture's path inside the export
    Manifest,  // graphics.json of the export
    Game,      // `name` is a file of the game
  };
  TWhere where = TWhere::Manifest;
  std::string name;
  std::string text;
};

struct TGraphicsImport {
  // The game's files whose bytes change, by the names the manifest gives them.
  std::vector<TGameFile> changed;
  // The manifest with the new records of every actor set laid out anew, when one was.
  std::optional<TGraphicsManifest> relaidOut;
};

// Rebuilds every file `manifest` names from its pictures. `game` holds the current bytes of
// each file the manifest names, by those names (a missing one is a refusal). False, with
// the first refusal in the manifest's order, when any picture or record cannot be taken:
// then nothing is to be written. The pictures are read on up to `threads` threads (0:
// DefaultWorkThreads).
bool ImportGraphics(const TGraphicsManifest& manifest, const std::vector<TGameFile>& game,
                    TPictureSource& pictures, TGraphicsImport& out, TImportRefusal& refusal,
                    unsigned threads = 0);

}  // namespace vantor
