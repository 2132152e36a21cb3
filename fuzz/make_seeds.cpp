// Writes a seed corpus for every fuzz target into DIR/<target>/, made by the project's own
// writers: small well-formed files and a few damaged ones.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "codec/graphics_pictures.h"
#include "codec/rle.h"
#include "formats/actor_info.h"
#include "formats/archive.h"
#include "formats/level_map.h"
#include "formats/level_tiled.h"
#include "formats/tiled_map.h"
#include "graphics/placeholder_sheet.h"
#include "graphics/planar.h"
#include "platform/pixmap.h"
#include "platform/png.h"
#include "platform/stream.h"

namespace {

using namespace vantor;
namespace fs = std::filesystem;

// Makes the folder itself, so callers need not. A write that fails is reported on stderr and the
// run goes on to the other seeds, with main still returning 0.
void Put(const fs::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(dir);
  if (!WriteWholeFile((dir / name).string(), bytes)) std::perror(name.c_str());
}

// The 16-bit length-prefixed concatenation the fuzz targets split again.
std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& parts) {
  // The inverse of fuzz::SplitInput, provided the target splits into as many parts as are joined
  // here: the last part carries no length and takes whatever is left.
  std::vector<uint8_t> out;
  for (size_t i = 0; i < parts.size(); ++i) {
    const auto& p = parts[i];
    if (i + 1 < parts.size()) {
      // A length has 16 bits, so a part other than the last is cut to 65535 bytes; larger data
      // belongs last. A part of 300 bytes is preceded by 0x2C, 0x01.
      const size_t n = std::min<size_t>(p.size(), 0xFFFF);
      out.push_back(static_cast<uint8_t>(n));
      out.push_back(static_cast<uint8_t>(n >> 8));
      out.insert(out.end(), p.begin(), p.begin() + static_cast<long>(n));
    } else {
      out.insert(out.end(), p.begin(), p.end());
    }
  }
  return out;
}

// Encodes w8 by h8 cells of 8 x 8 pixels as planar bytes. The pixels come from a fixed
// pseudo-random sequence, so the same arguments give the same bytes on each run.
std::vector<uint8_t> Cells(int w8, int h8, uint8_t flags, uint32_t seed) {
  TPixmap pixmap(w8 * 8, h8 * 8);
  for (int y = 0; y < pixmap.Height(); ++y) {
    for (int x = 0; x < pixmap.Width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t colour = DefaultPalette()[(seed >> 16) & 15];
      // Bits 8 and 9 are both 0 for about one value in four; that pixel keeps its colour but gets
      // alpha 0, so pictures have transparent pixels too.
      pixmap.WritePixel(x, y, ((seed >> 8) & 3) == 0 ? colour & 0x00FFFFFF : colour);
    }
  }
  return EncodePlanar(pixmap, flags);
}

}  // namespace

// Each seed must keep the byte layout its target reads, header bytes and part order included, so a
// change to a target's input format needs the matching change here.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  const fs::path root = argv[1];

  // Levels.
  std::vector<uint16_t> cells(kLevelCellWords, 0);
  // The words are multiples of 8 from 0 to 56000, then start over: i = 7000 gives 56000 and i =
  // 7001 gives 56008 % 56008 = 0.
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint16_t>((i * 8) % 56008);
  const std::vector<TVantorActorStruct> actors = {{31, 1, 2}, {0, 3, 4}, {303, 5, 6}};
  const auto level = WriteLevel(0xE5, 0x1B, 64, actors, cells);
  Put(root / "fuzz_level_map", "level", level);
  Put(root / "fuzz_level_map", "small", WriteLevel(0, 0, 4, actors, {8, 16, 24, 32, 16000, 0}));
  Put(root / "fuzz_level_map", "short", std::vector<uint8_t>(level.begin(), level.begin() + 20));

  // Archives.
  const std::vector<TArchiveFile> files = {
      {"A1.MNI", {1, 2, 3, 4}}, {"B.TXT", {}}, {"../UP.MNI", {9}}, {"C.BIN", {5, 6, 7}}};
  Put(root / "fuzz_archive", "archive", WriteArchive(files, 8));
  auto damaged = WriteArchive(files, 4);
  damaged.resize(damaged.size() - 2);
  Put(root / "fuzz_archive", "truncated", damaged);
  Put(root / "fuzz_extract", "archive", WriteArchive(files, 8));
  Put(root / "fuzz_extract", "truncated", damaged);

  // The draw pass: zoom, mode, view column and row, then the level.
  for (const uint8_t zoom : {1, 4}) {
    std::vector<uint8_t> seed = {zoom, static_cast<uint8_t>(zoom % 3), 1, 2};
    seed.insert(seed.end(), level.begin(), level.end());
    Put(root / "fuzz_draw", "zoom" + std::to_string(zoom), seed);
  }
  std::vector<uint8_t> smallDraw = {1, 0, 0, 0};
  const auto small = WriteLevel(0, 0, 4, actors, {8, 16, 24, 32, 16000, 16040, 0, 8});
  smallDraw.insert(smallDraw.end(), small.begin(), small.end());
  Put(root / "fuzz_draw", "small", smallDraw);

  // Actor info and frames.
  const std::vector<std::vector<TVantorImageEntry>> rows = {
      {{1, 1, 0}}, {{2, 3, 40}, {1, 2, 280}}, {}, {{3, 4, 65536 + 100}}};
  // At 40 bytes a cell the frames follow one another: the 1 x 1 frame ends at 40, the 2 x 3 one at
  // 40 + 6 * 40 = 280. The third row has no frames, and the last row's offset, 65636, needs more
  // than 16 bits and lies past the end of the graphics.
  const auto info = WriteActorInfo(rows);
  Put(root / "fuzz_actor_info", "info", info);
  Put(root / "fuzz_actor_info", "odd", std::vector<uint8_t>(info.begin(), info.end() - 1));
  const auto graphics = Cells(4, 8, 3, 7);
  Put(root / "fuzz_frame", "frames", Join({info, graphics}));
  Put(root / "fuzz_sprites", "frames", Join({info, graphics}));

  // A graphics export: its manifest, the frames and a masked tile file, then a picture.
  {
    TGraphicsSource source;
    source.actorSets.push_back({{"ACTRINFO.MNI", info}, {"ACTORS.MNI", graphics}, "actors"});
    const auto masked = Cells(1, 4, 3, 9);
    // SheetOfFile must know this name and size: its result is used without a test, so a different
    // cell count has to be one it accepts.
    source.sheets.emplace_back(*SheetOfFile("MASKTILE.MNI", static_cast<int64_t>(masked.size())),
                               TGameFile{"MASKTILE.MNI", masked});
    const TGraphicsExport exported = ExportGraphics(source, 1);
    // Relies on the exporter's file order, with the manifest last and a picture first. The parts
    // joined below must stay in the order in which fuzz_graphics reads them.
    const std::vector<uint8_t>& manifest = exported.files.back().bytes;
    Put(root / "fuzz_graphics", "export",
        Join({manifest, info, graphics, masked, exported.files.front().bytes}));
  }

  // Planar data: flags, width, height, start, then the bytes.
  for (const uint8_t flags : {0, 1, 3, 5}) {
    // Width 1 counts bytes and height 16 pixel rows, each low byte first, then start 0: the 8 x 16
    // pixels that Cells(1, 2) makes.
    std::vector<uint8_t> seed = {flags, 1, 0, 16, 0, 0};
    const auto bytes = Cells(1, 2, flags, flags);
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    Put(root / "fuzz_planar", "flags" + std::to_string(flags), seed);
  }

  // A small game folder for the actor table.
  std::vector<std::vector<TVantorImageEntry>> actorRows(40, {{2, 2, 0}, {1, 1, 160}});
  const auto actorGraphics = Cells(2, 3, 3, 11);
  std::vector<std::vector<TVantorImageEntry>> playerRows = {
      std::vector<TVantorImageEntry>(28, {1, 1, 0})};
  Put(root / "fuzz_actor_table", "folder",
      Join({WriteActorInfo(actorRows), actorGraphics, WriteActorInfo(playerRows), Cells(1, 1, 3, 3),
            Cells(1, 16, 1, 5)}));
  // Run-length coded data: packed with the writer; then the flag-coded forms.
  std::vector<uint8_t> plain;
  // A run of 140 equal bytes, then 160 that differ from their neighbours: 140 to 255, then 0 to 43
  // once the cast wraps. So both a long run and a stretch without runs get coded.
  for (int i = 0; i < 300; ++i) plain.push_back(static_cast<uint8_t>(i < 140 ? 7 : i));
  TMemoryStream packed;
  if (auto writer = WriteRLEStream(&packed)) {
    writer->Write(plain.data(), static_cast<int64_t>(plain.size()));
    writer->Close();
  }
  // fuzz_rle takes these two bytes as the flag byte 0xFE and the flag word 0xFEFE, and reads the
  // coded data from the third byte on.
  std::vector<uint8_t> rleSeed = {0xFE, 0xFE};
  rleSeed.insert(rleSeed.end(), packed.Bytes().begin(), packed.Bytes().end());
  Put(root / "fuzz_rle", "packed", rleSeed);
  // The length 8 comes after the flags in four bytes, low byte first. As words the rest is 0xFE01,
  // 0x4103, then the flag 0xFEFE, 2 and 0x00AB: two plain words and a run of two, which makes 4
  // words or 8 bytes.
  Put(root / "fuzz_rle", "flagged",
      {0xFE, 0xFE, 8, 0, 0, 0, 1, 0xFE, 3, 0x41, 0xFE, 0xFE, 2, 0, 0xAB, 0});
  Put(root / "fuzz_rle_roundtrip", "plain", plain);

  // A picture container index with one image and one sprite entry, then plane bytes.
  std::vector<uint8_t> pics(48, 0);
  // The 48 header bytes, one 16-byte image entry and one 32-byte sprite entry end at 96 = 6 * 16,
  // so the plane bytes begin right behind the index. Another entry would move that point.
  pics[10] = 6;  // ImageStart = 6 * 16
  pics[44] = 1;  // ImageCount
  pics[46] = 1;  // SpriteCount
  const std::vector<uint8_t> image = {2, 0, 4, 0, 0, 0, 0, 0, 'P', 'I', 'C', 'T', 0, 0, 0, 0};
  pics.insert(pics.end(), image.begin(), image.end());
  pics.resize(pics.size() + 32, 0);
  for (int i = 0; i < 64; ++i) pics.push_back(static_cast<uint8_t>(i * 37));
  Put(root / "fuzz_pics", "index", pics);

  // Converters: selector, flags, W, H, S, D, then the data.
  std::vector<uint8_t> pic = {'P', 'I', 'C', 0, 1, 0, 1, 0, 0x80, 0, 0, 0};
  for (uint8_t which = 0; which < 8; ++which) {
    std::vector<uint8_t> seed = {which, 3, 2, 0, 4, 0, 0xFF, 0xFF, 0xFF};
    seed.insert(seed.end(), pic.begin(), pic.end());
    for (int i = 0; i < 80; ++i) seed.push_back(static_cast<uint8_t>(i * 11));
    Put(root / "fuzz_converters", "kind" + std::to_string(which), seed);
  }

  // Every reader that takes a path: two picture sizes and a flag word, then the file.
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> asFiles = {
      {"level", small}, {"archive", WriteArchive(files, 4)}, {"info", info}, {"pic", pic},
      {"pics", pics},   {"packed", packed.Bytes()}};
  for (const auto& [name, bytes] : asFiles) {
    std::vector<uint8_t> seed = {2, 4, 0xFE, 0xFE};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    Put(root / "fuzz_files", name, seed);
  }

  // PNG files written by the project's own writer: the placeholder sheet, a palette picture
  // and a small RGBA picture with transparent pixels.
  fs::create_directories(root / "fuzz_png");
  if (const TPixmapPtr sheet = BuildPlaceholderSheet()) {
    SavePng(*sheet, (root / "fuzz_png" / "objects.png").string(),
            TPngOptions{.allowPalette = true});
  }
  TPixmap picture(16, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x)
      picture.WritePixel(x, y, DefaultPalette()[(x + y) % 16] & (x == y ? 0x00FFFFFF : 0xFFFFFFFF));
  }
  SavePng(picture, (root / "fuzz_png" / "rgba.png").string());
  SavePng(picture, (root / "fuzz_png" / "palette.png").string(), TPngOptions{.allowPalette = true});

  // Tiled maps as the export writes them, of a small level with actors of every kind and
  // words no tile shows, in each layer encoding, with their tileset files.
  {
    TLevelFile tiny;
    tiny.map.MapWidth = 8;
    tiny.map.Actors = {{0, 1, 1}, {5, 7, 2}, {303, 9, 0}, {400, 2, 3}};
    // Deliberately no multiple of 3: four actors take 12, and 13 / 3 still gives 4.
    tiny.map.ActorSize = 13;
    tiny.map.TileMap = {8,  16, 16000, 16008, 56000, 0,  8,   15992, 16040, 24,  0, 0, 32, 40, 48,
                        56, 64, 72,    80,    88,    96, 104, 112,   120,   128, 0, 0, 0,  0};
    // 29 words at width 8 give 3 full rows; the 5 words left over stay behind them as an
    // incomplete row.
    tiny.map.MapHeight = static_cast<uint16_t>(tiny.map.TileMap.size() / 8);
    tiny.trailingByte = 7;
    TActorGeometries pictures;
    pictures[0] = TActorGeometry{16, 24, 0, 16};
    pictures[303] = TActorGeometry{8, 8, 4, 4};
    const TLevelTilesets tilesets = BuildLevelTilesets(pictures);
    TTiledMap map;
    std::string problem;
    if (LevelToTiledMap(tiny, tilesets, map, problem)) {
      auto text = [](const std::string& t) { return std::vector<uint8_t>(t.begin(), t.end()); };
      const std::vector<uint8_t> solid = text(WriteTsx(tilesets.solid));
      const std::vector<uint8_t> masked = text(WriteTsx(tilesets.masked));
      const std::vector<uint8_t> placeholders = text(WriteTsx(tilesets.placeholders));
      const std::vector<uint8_t> actors = text(WriteTsx(tilesets.actors));
      auto put = [&](const std::string& name, const std::string& mapText) {
        // fuzz_tiled hands out the tileset files in the order the map first names them, so this
        // order must match that of the map's tilesets.
        Put(root / "fuzz_tiled", name, Join({text(mapText), solid, masked, placeholders, actors}));
      };
      put("csv.tmx", WriteTmx(map));
      put("zlib.tmx", WriteTmx(map, {true, TTiledCompression::Zlib}));
      put("gzip.tmx", WriteTmx(map, {true, TTiledCompression::Gzip}));
      put("zstd.tmx", WriteTmx(map, {true, TTiledCompression::Zstd}));
      put("base64.json", WriteTiledJson(map, {true, TTiledCompression::None}));
      put("csv.json", WriteTiledJson(map));
      TTiledMap embedded = map;
      for (TTiledTileset& t : embedded.tilesets) t.source.clear();
      Put(root / "fuzz_tiled", "embedded.tmx", text(WriteTmx(embedded)));
      Put(root / "fuzz_tiled", "embedded.json", text(WriteTiledJson(embedded)));
      Put(root / "fuzz_tiled", "tsj.json",
          Join({text(WriteTiledJson(map)), text(WriteTsj(tilesets.solid))}));
    }
  }
  return 0;
}
