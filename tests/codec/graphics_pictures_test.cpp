// Graphics files as pictures and back: the round trip of every kind of file, one pixel's
// planar bits, the new layout of an actor file, and every refusal of the import.
#include "codec/graphics_pictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "formats/actor_info.h"
#include "graphics/planar.h"
#include "graphics/sheets.h"
#include "platform/png.h"
#include "platform/stream.h"

namespace vantor {
namespace {

// The seed fixes the bytes, so the colours and layouts in these tests are the same on every run.
std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// Byte positions of the actor fixture's frames.
constexpr int64_t kBigFrame = 300;           // 40 x 40 cells, 64000 bytes
// One cell is 40 bytes, so this frame covers 65495 to 65534. A block is 65535 bytes, not 65536.
constexpr int64_t kBeforeBoundary = 65495;   // 1 x 1, ends where the first block ends
constexpr int64_t kAfterBoundary = 65535;    // 1 x 1, the first byte of the second block
// Its 80 bytes run to 131109. The second block ends at 131070, which is where this frame's second
// cell starts.
constexpr int64_t kAcrossBoundary = 131030;  // 2 x 1, runs over the second block's end
// 165 bytes into the second block. Stored offsets step by 65536 a block, so this position is
// stored as 65536 + 165 = 65701, the number in the refusal test.
constexpr int64_t kPadding = 65700;          // 5 x 5, 1000 bytes

// A small game in memory: four sheets, and an actor graphics file whose records share frames,
// overlap, are empty, touch block boundaries or leave the file. Random bytes serve as graphics
// because each bit pattern decodes to some colour. Tests change the copies that Files() returns,
// so the fixture stays the reference to compare with.
struct TFixtureGame {
  std::vector<uint8_t> tiles = RandomBytes(2000 * 32 + 3, 1);  // 3 bytes after the last cell
  std::vector<uint8_t> masked = RandomBytes(1000 * 40, 2);
  std::vector<uint8_t> font = RandomBytes(100 * 40, 3);
  std::vector<uint8_t> backdrop = RandomBytes(23040, 4);
  std::vector<uint8_t> actors = RandomBytes(131200, 5);  // frames with other bytes between
  std::vector<std::vector<TVantorImageEntry>> rows;

  // With `outside`, a last row of a frame past the end and one that runs past it.
  explicit TFixtureGame(bool outside = true) {
    auto entry = [](int w, int h, int64_t position) {
      return TVantorImageEntry{static_cast<uint16_t>(h), static_cast<uint16_t>(w),
                               FrameOffset(position)};
    };
    // Frame A is 2 x 2 cells at 0 to 159 and frame B is 1 x 3 at 160 to 279. The 1 x 1 frame at 40
    // is the second cell of A, so edits of the two pictures can touch the same bytes.
    rows.push_back({entry(2, 2, 0), entry(1, 3, 160), entry(2, 2, 0), entry(0, 2, 280),
                    entry(3, 0, 280), entry(1, 1, 40)});  // shares A, empties, inside A
    rows.push_back({entry(40, 40, kBigFrame), entry(1, 1, kBeforeBoundary),
                    entry(1, 1, kAfterBoundary), entry(2, 1, kAcrossBoundary),
                    entry(5, 5, kPadding)});
    // A row without frames still counts, so the one after it is row 3 in names and messages.
    rows.push_back({});
    // The file has 131200 bytes. The first frame lies wholly beyond them; the second needs 131180
    // to 131259, so 20 of its 80 bytes exist.
    if (outside) rows.push_back({entry(1, 1, 140000), entry(2, 1, 131180)});
  }

  // The order matters: the refusal test picks the font as number 2 and the actor graphics as
  // number 4, and the sheets are numbered in the manifest in this order.
  std::vector<TGameFile> Files() const {
    return {{"TILES.MNI", tiles},   {"MASKTILE.MNI", masked},
            {"FONTS.MNI", font},    {"BDTEST.MNI", backdrop},
            {"ACTORS.MNI", actors}, {"ACTRINFO.MNI", WriteActorInfo(rows)}};
  }

  TGraphicsSource Source() const {
    TGraphicsSource source;
    // Files that SheetOfFile does not recognise by name and size are skipped here; the actor files
    // go in below as a pair, with the folder name for their pictures.
    for (const TGameFile& file : Files()) {
      if (const auto sheet = SheetOfFile(file.name, static_cast<int64_t>(file.bytes.size()))) {
        source.sheets.emplace_back(*sheet, file);
      }
    }
    source.actorSets.push_back(
        {{"ACTRINFO.MNI", WriteActorInfo(rows)}, {"ACTORS.MNI", actors}, "actors"});
    return source;
  }
};

// The pictures of an export as the import reads them, by name.
class TMemoryPictures final : public TPictureSource {
 public:
  // The manifest is JSON, not a picture. A picture that fails to decode marks the test as failed
  // and stays in the map as null, which Load reports like a missing file.
  explicit TMemoryPictures(const TGraphicsExport& exported) {
    for (const TGameFile& file : exported.files) {
      if (file.name == kGraphicsManifestName) continue;
      pictures[file.name] = DecodePngSamples(file.bytes);
      EXPECT_TRUE(pictures[file.name]) << file.name;
    }
  }
  // Hands out a copy, so the import owns its pixmap and a test can still compare with the stored
  // one afterwards. The text put in problem comes back as the refusal's text.
  TPixmapPtr Load(const std::string& name, std::string& problem) override {
    const auto it = pictures.find(name);
    if (it == pictures.end() || !it->second) {
      problem = "no such file";
      return nullptr;
    }
    return std::make_unique<TPixmap>(*it->second);
  }
  // Sets pixel (x, y) of picture `name` to colour number `index` (16 + c: c transparent).
  void Paint(const std::string& name, int x, int y, int index) {
    // The low four bits choose the colour, and 16 and above clear its alpha: 17 is a transparent
    // colour 1. An unknown name makes at() throw.
    const uint32_t argb = DefaultPalette()[static_cast<size_t>(index & 15)];
    pictures.at(name)->WritePixel(x, y, index >= 16 ? argb & 0x00FFFFFF : argb);
  }
  // The reverse of Paint, with alpha below 128 counted as transparent, the same limit the import
  // uses.
  int IndexAt(const std::string& name, int x, int y) {
    const uint32_t argb = pictures.at(name)->ReadPixel(x, y);
    return PaletteIndex(argb) + ((argb >> 24) < 128 ? 16 : 0);
  }

  std::map<std::string, TPixmapPtr> pictures;
};

struct TRun {
  bool ok = false;
  TGraphicsImport result;
  TImportRefusal refusal;
};

TRun Import(const TGraphicsManifest& manifest, const std::vector<TGameFile>& game,
            TPictureSource& pictures) {
  TRun run;
  run.ok = ImportGraphics(manifest, game, pictures, run.result, run.refusal);
  return run;
}

// The pointer leads into result and is valid only as long as that is; null means the import did
// not list the file as changed.
const std::vector<uint8_t>* Changed(const TGraphicsImport& result, const std::string& name) {
  for (const TGameFile& file : result.changed) {
    if (file.name == name) return &file.bytes;
  }
  return nullptr;
}

const TManifestActors& Actors(const TGraphicsExport& exported) {
  return exported.manifest.actorSets.at(0);
}

// Exports, decodes the pictures and imports them untouched. The import must find nothing to
// change, which also covers the bytes between frames, the three bytes after the last tile and the
// frame that runs past the end.
TEST(GraphicsPictures, UnchangedPicturesGiveBackEveryFile) {
  const TFixtureGame game;
  const TGraphicsExport exported = ExportGraphics(game.Source());
  // The threads that encode the pictures change nothing of the files.
  const TGraphicsExport alone = ExportGraphics(game.Source(), 1);
  ASSERT_EQ(alone.files.size(), exported.files.size());
  for (size_t i = 0; i < alone.files.size(); ++i) {
    EXPECT_EQ(alone.files[i].name, exported.files[i].name);
    EXPECT_TRUE(alone.files[i].bytes == exported.files[i].bytes) << alone.files[i].name;
  }
  std::set<std::string> names;
  for (const TGameFile& file : exported.files) {
    names.insert(file.name);
    if (file.name == kGraphicsManifestName) continue;
    SCOPED_TRACE(file.name);
    // A PNG starts with an 8-byte signature, then the header chunk's length, type, width and
    // height of 4 bytes each, so the bit depth is byte 24 and the colour type byte 25.
    ASSERT_GT(file.bytes.size(), 26u);
    EXPECT_EQ(file.bytes[24], 8);  // 8 bits an index
    EXPECT_EQ(file.bytes[25], 3);  // palette
  }
  // Frames are named by row and frame number. Row 3 frame 1 has a picture although it runs past
  // the end of the file.
  for (const char* name : {"solid.png", "masked.png", "font.png", "BDTEST.png", "actors/000-00.png",
                           "actors/000-01.png", "actors/000-05.png", "actors/001-00.png",
                           "actors/001-03.png", "actors/003-01.png", "graphics.json"}) {
    EXPECT_TRUE(names.count(name)) << name;
  }
  // A shared frame takes the name of the first record that shows it.
  const auto& rows = Actors(exported).rows;
  EXPECT_EQ(rows[0][2].picture, "actors/000-00.png");  // the record that shares frame A
  EXPECT_EQ(rows[0][3].picture, "");                   // empty frames
  EXPECT_EQ(rows[0][4].picture, "");
  EXPECT_EQ(rows[3][0].picture, "");  // past the end
  // The note counts the frame outside the file, not the empty ones or the one cut off by the end.
  ASSERT_EQ(exported.notes.size(), 1u);
  EXPECT_EQ(exported.notes[0].file, "ACTORS.MNI");
  EXPECT_EQ(exported.notes[0].text,
            "1 frame has no picture: it lies outside the file (row 3 frame 0)");

  TMemoryPictures pictures(exported);
  // Random bytes give every colour, transparent and opaque, in the masked pictures.
  std::set<int> seen;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) seen.insert(pictures.IndexAt("masked.png", x, y));
  }
  EXPECT_EQ(seen.size(), 32u);
  const TRun run = Import(exported.manifest, game.Files(), pictures);
  ASSERT_TRUE(run.ok) << run.refusal.name << ": " << run.refusal.text;
  EXPECT_TRUE(run.result.changed.empty());
  EXPECT_FALSE(run.result.relaidOut);
}

// The reader's pixel (x, y) of a picture of the fixture, decoded from `bytes` the way the
// program's own loaders decode that file.
uint32_t ReaderPixel(const std::string& picture, const std::vector<uint8_t>& bytes,
                     const TManifestActors& actors, int x, int y) {
  TMemoryStream stream(bytes.data(), bytes.size());
  // The coding of each sheet, written out apart from the code under test. Flag 1 is a mask and 2
  // inverts it; a mask adds 8 bytes to the 32 of a cell.
  const struct {
    const char* name;
    uint8_t flags;
    int cellBytes;
  } sheets[] = {
      {"solid.png", 0, 32}, {"BDTEST.png", 0, 32}, {"masked.png", 3, 40}, {"font.png", 1, 40}};
  for (const auto& sheet : sheets) {
    if (picture != sheet.name) continue;
    // Sheets are 40 cells wide: pixel 13,17 lies in cell 2 * 40 + 1 = 81.
    const int cell = y / 8 * 40 + x / 8;
    // Each cell is stored whole, so it is decoded alone as a picture 1 byte wide and 8 rows high,
    // and the pixel is taken by its place in the cell.
    const TPixmapPtr strip = DecodePlanarPixmap(&stream, sheet.flags, 1, 8, cell * sheet.cellBytes);
    return strip->ReadPixel(x % 8, y % 8);
  }
  for (const auto& row : actors.rows) {
    for (const TManifestRecord& record : row) {
      if (record.picture != picture) continue;
      const TPixmapPtr frame = ReadFramePixmap(&stream, record.width, record.height, record.offset);
      return frame->ReadPixel(x, y);
    }
  }
  ADD_FAILURE() << "no picture " << picture;
  return 0;
}

TEST(GraphicsPictures, OnePixelChangesExactlyItsPlanarBits) {
  // For pixel 300,190 the cell is 23 * 40 + 37 = 957 and the row in it 190 % 8 = 6; a row takes 5
  // bytes with a mask and 4 without. In a frame the cells run row by row, so pixel 9,3 of a 2 x 2
  // frame is in cell 1, at byte 40.
  const struct {
    const char* picture;
    const char* file;
    int x, y;
    int64_t firstByte;  // the pixel's row of its cell: mask byte (if any) and four planes
    int rowBytes;
  } cases[] = {
      {"solid.png", "TILES.MNI", 13, 17, 81 * 32 + 1 * 4, 4},
      {"masked.png", "MASKTILE.MNI", 300, 190, 957 * 40 + 6 * 5, 5},
      {"font.png", "FONTS.MNI", 5, 20, 80 * 40 + 4 * 5, 5},
      {"BDTEST.png", "BDTEST.MNI", 319, 143, 719 * 32 + 7 * 4, 4},
      // The top-right cell of a 2 x 2 frame, which two records share.
      {"actors/000-00.png", "ACTORS.MNI", 9, 3, 40 + 3 * 5, 5},
      // A frame inside that cell's bytes, changed alone.
      {"actors/000-05.png", "ACTORS.MNI", 1, 2, 40 + 2 * 5, 5},
      {"actors/001-01.png", "ACTORS.MNI", 7, 7, kBeforeBoundary + 7 * 5, 5},
      {"actors/001-02.png", "ACTORS.MNI", 0, 0, kAfterBoundary, 5},
      {"actors/001-03.png", "ACTORS.MNI", 8, 0, 131070, 5},
      // The cell of a frame that runs past the end of the file: the file grows to hold it.
      {"actors/003-01.png", "ACTORS.MNI", 12, 1, 131220 + 5, 5},
  };
  const TFixtureGame game;
  const TGraphicsExport exported = ExportGraphics(game.Source());
  for (const auto& c : cases) {
    for (const bool flipMask : {false, true}) {
      const bool masked = c.rowBytes == 5;
      if (flipMask && !masked) continue;
      SCOPED_TRACE(std::string(c.picture) + (flipMask ? ", mask flipped" : ", colour changed"));
      TMemoryPictures pictures(exported);
      const int old = pictures.IndexAt(c.picture, c.x, c.y);
      // Adding 5 modulo 16 is sure to change the colour, and 16 is the transparency bit. An old
      // value of 30, transparent colour 14, becomes 19, or 3 with the mask flipped.
      const int index = ((old + 5) & 15) | ((old & 16) ^ (flipMask ? 16 : 0));
      pictures.Paint(c.picture, c.x, c.y, index);
      const TRun run = Import(exported.manifest, game.Files(), pictures);
      ASSERT_TRUE(run.ok) << run.refusal.name << ": " << run.refusal.text;
      // One file and no more: an edited actor frame keeps its size, so ACTRINFO.MNI must not be
      // listed.
      ASSERT_EQ(run.result.changed.size(), 1u);
      const std::vector<uint8_t>* bytes = Changed(run.result, c.file);
      ASSERT_TRUE(bytes);
      std::vector<uint8_t> original;
      for (const TGameFile& file : game.Files()) {
        if (file.name == c.file) original = file.bytes;
      }
      ASSERT_GE(bytes->size(), original.size());
      for (size_t i = 0; i < bytes->size(); ++i) {
        // Bytes beyond the old end count as 0 before the edit, so a file that grew must hold zeros
        // there except for the painted pixel.
        const uint8_t was = i < original.size() ? original[i] : 0;
        const bool inRow = static_cast<int64_t>(i) >= c.firstByte &&
                           static_cast<int64_t>(i) < c.firstByte + c.rowBytes;
        if (!inRow) {
          ASSERT_EQ((*bytes)[i], was) << "byte " << i;
        } else {
          // Only the pixel's bit of each byte of its row may differ.
          const int bit = 7 - c.x % 8;
          EXPECT_EQ(((*bytes)[i] ^ was) & ~(1 << bit), 0) << "byte " << i;
        }
      }
      // The game's own decoder sees the new colour there, and the old one beside it.
      const uint32_t argb = DefaultPalette()[static_cast<size_t>(index & 15)];
      EXPECT_EQ(ReaderPixel(c.picture, *bytes, Actors(exported), c.x, c.y),
                index >= 16 ? argb & 0x00FFFFFF : argb);
      // The neighbour lies in the same eight pixels and so in the same bytes: 8 is paired with 9,
      // 319 with 318. Writing whole bytes carelessly would show here.
      const int nx = c.x % 8 == 0 ? c.x + 1 : c.x - 1;
      EXPECT_EQ(ReaderPixel(c.picture, *bytes, Actors(exported), nx, c.y),
                ReaderPixel(c.picture, original, Actors(exported), nx, c.y));
    }
  }
}

TEST(GraphicsPictures, ALargerFrameLaysTheActorFileOutAnew) {
  // Leaves out the last row, so each frame that is not empty has complete bytes to compare after
  // the move.
  const TFixtureGame game(false);
  const TGraphicsExport exported = ExportGraphics(game.Source());
  TMemoryPictures pictures(exported);
  // Frame B, 1 x 3 cells, becomes 2 x 3 in colours 0 to 15 and their transparent ones.
  auto wider = CreatePixmap(16, 24);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 16; ++x) {
      const uint32_t argb = DefaultPalette()[static_cast<size_t>((x + y) & 15)];
      wider->WritePixel(x, y, (x * y) % 3 == 0 ? argb & 0x00FFFFFF : argb);
    }
  }
  // The manifest still says 1 x 3 cells; the new size comes from the picture alone.
  pictures.pictures["actors/000-01.png"] = std::make_unique<TPixmap>(*wider);
  const TRun run = Import(exported.manifest, game.Files(), pictures);
  ASSERT_TRUE(run.ok) << run.refusal.name << ": " << run.refusal.text;
  const std::vector<uint8_t>* actors = Changed(run.result, "ACTORS.MNI");
  const std::vector<uint8_t>* infoBytes = Changed(run.result, "ACTRINFO.MNI");
  // Frame B now needs 240 bytes and from 160 on would run into the frame at 300, so both actor
  // files and the manifest come back new.
  ASSERT_TRUE(actors && infoBytes && run.result.relaidOut);
  EXPECT_EQ(infoBytes->size(), WriteActorInfo(game.rows).size());

  TMemoryStream infoStream(*infoBytes);
  const auto info = LoadImageInfo(infoStream).value;
  ASSERT_TRUE(info);
  const TManifestActors& relaid = run.result.relaidOut->actorSets.at(0);
  ASSERT_EQ(info->FImageEntries.size(), relaid.rows.size());
  TMemoryStream graphics(*actors);
  int64_t end = 0;  // where the frames laid out so far end
  bool pushed = false;
  std::set<std::string> placed;
  for (size_t r = 0; r < relaid.rows.size(); ++r) {
    for (size_t f = 0; f < relaid.rows[r].size(); ++f) {
      SCOPED_TRACE("row " + std::to_string(r) + " frame " + std::to_string(f));
      const TVantorImageEntry& entry = info->FImageEntries[r][f];
      const TManifestRecord& record = relaid.rows[r][f];
      EXPECT_EQ((TVantorImageEntry{record.height, record.width, record.offset}), entry);
      const int64_t position = FramePosition(entry.FOffset);
      // Going back from the position must give the stored offset, so each frame is stored in the
      // form that FrameOffset produces.
      EXPECT_EQ(FrameOffset(position), entry.FOffset);
      if (record.picture.empty()) {
        EXPECT_EQ(position, end);  // an empty frame: where the next one would start
        continue;
      }
      // The reader shows every picture, at its new size.
      const TPixmapPtr shown =
          ReadFramePixmap(&graphics, entry.FWidth, entry.FHeight, entry.FOffset);
      ASSERT_TRUE(shown);
      EXPECT_TRUE(*shown == *pictures.pictures.at(record.picture));
      // A shared frame was placed with its first record, so its position lies before end and the
      // checks below do not fit it.
      if (!placed.insert(record.picture).second) continue;  // shared: placed once
      const int64_t size = int64_t{entry.FWidth} * entry.FHeight * 40;
      // Packed in record order, each frame inside one block of 65535 bytes.
      const int64_t expected = end % 65535 + size > 65535 ? (end / 65535 + 1) * 65535 : end;
      // It is the last frame that moves: the others fill 0 to 64599, and its 1000 bytes would end
      // past 65535, so it starts at 65535.
      pushed = pushed || expected != end;
      EXPECT_EQ(position, expected);
      EXPECT_EQ(position / 65535, (position + size - 1) / 65535);
      end = position + size;
    }
  }
  EXPECT_TRUE(pushed) << "no frame met a block boundary";
  // Nothing follows the last frame, and the unused bytes that lay between frames are gone.
  EXPECT_EQ(static_cast<int64_t>(actors->size()), end);
  EXPECT_EQ(relaid.rows[0][0].offset, relaid.rows[0][2].offset);
  EXPECT_EQ(relaid.rows[0][1].width, 2);
}

// Each case damages one thing in an otherwise good export. The whole message is compared, so its
// wording and numbers are checked too.
TEST(GraphicsPictures, ImportRefusesWhatTheFilesCannotHold) {
  using TWhere = TImportRefusal::TWhere;
  const TFixtureGame game;
  const TGraphicsExport exported = ExportGraphics(game.Source());
  auto pixmap = [](int w, int h) {
    auto p = CreatePixmap(w, h);
    FillPixmap(*p, DefaultPalette()[3]);
    return p;
  };
  const struct {
    const char* name;
    std::function<void(TMemoryPictures&, TGraphicsManifest&, std::vector<TGameFile>&)> change;
    TWhere where;
    std::string file;
    std::string text;
  } cases[] = {
      {"a sheet of the wrong size",
       [&](TMemoryPictures& p, TGraphicsManifest&, std::vector<TGameFile>&) {
         p.pictures["solid.png"] = pixmap(320, 392);
       },
       TWhere::Picture, "solid.png", "is 320 x 392 pixels, but a sheet of 2000 cells is 320 x 400"},
      {"a colour outside the palette",
       [](TMemoryPictures& p, TGraphicsManifest&, std::vector<TGameFile>&) {
         p.pictures["masked.png"]->WritePixel(4, 5, 0xFF123456);
       },
       TWhere::Picture, "masked.png", "pixel 4,5 is #123456, which is not one of the 16 colours"},
      {"a transparent pixel in solid.png",
       [](TMemoryPictures& p, TGraphicsManifest&, std::vector<TGameFile>&) {
         // The colour itself is valid, colour 1; alpha 127 is the highest value that still counts
         // as transparent.
         p.pictures["solid.png"]->WritePixel(7, 9, 0x7F0000AA);
       },
       TWhere::Picture, "solid.png",
       "pixel 7,9 is transparent (#0000aa with alpha 127), but this picture has no mask"},
      {"a transparent pixel in a backdrop",
       [](TMemoryPictures& p, TGraphicsManifest&, std::vector<TGameFile>&) {
         p.pictures["BDTEST.png"]->WritePixel(319, 143, 0);
       },
       TWhere::Picture, "BDTEST.png",
       "pixel 319,143 is transparent (#000000 with alpha 0), but this picture has no mask"},
      {"a missing frame picture",
       [](TMemoryPictures& p, TGraphicsManifest&, std::vector<TGameFile>&) {
         p.pictures.erase("actors/001-02.png");
       },
       TWhere::Picture, "actors/001-02.png", "no such file"},
      {"a frame not in whole cells",
       [&](TMemoryPictures& p, TGraphicsManifest&, std::vector<TGameFile>&) {
         p.pictures["actors/000-01.png"] = pixmap(12, 24);
       },
       TWhere::Picture, "actors/000-01.png",
       "is 12 x 24 pixels; a frame is a multiple of 8 pixels in both directions (it was 8 x 24)"},
      {"a frame larger than a block",
       [&](TMemoryPictures& p, TGraphicsManifest&, std::vector<TGameFile>&) {
         // 41 * 40 cells of 40 bytes are 65600, just 65 more than a block holds.
         p.pictures["actors/001-00.png"] = pixmap(328, 320);
       },
       TWhere::Picture, "actors/001-00.png",
       "is a frame of 41 x 40 cells, 65600 bytes, more than the 65535 bytes of one block of "
       "ACTORS.MNI"},
      {"two edits of shared bytes that disagree",
       [](TMemoryPictures& p, TGraphicsManifest&, std::vector<TGameFile>&) {
         // Pixel 8,0 of the larger frame and 0,0 of the smaller are the same bits. Adding 1 and 2
         // makes both differ from the old colour and from each other, so neither edit can simply
         // win.
         const int old = p.IndexAt("actors/000-05.png", 0, 0);
         p.Paint("actors/000-00.png", 8, 0, (old + 1) & 15);
         p.Paint("actors/000-05.png", 0, 0, (old + 2) & 15);
       },
       TWhere::Picture, "actors/000-05.png",
       "shares bytes of ACTORS.MNI with actors/000-00.png, which was edited otherwise"},
      {"records that are not the game's",
       [](TMemoryPictures&, TGraphicsManifest& m, std::vector<TGameFile>&) {
         // The stored offset 65701 becomes 65741, so the manifest no longer describes the record
         // the game has.
         m.actorSets[0].rows[1][4].offset += 40;
       },
       TWhere::Manifest, "",
       "actors[0].rows[1][4] is 5 x 5 cells at offset 65741, but ACTRINFO.MNI has 5 x 5 at "
       "65701; export again"},
      {"a font of another size",
       [](TMemoryPictures&, TGraphicsManifest&, std::vector<TGameFile>& files) {
         files[2].bytes.resize(99 * 40);
       },
       TWhere::Manifest, "",
       "sheets[2] says FONTS.MNI holds 100 cells, but it holds 99 now; export again"},
      {"a graphics file that is gone",
       [](TMemoryPictures&, TGraphicsManifest&, std::vector<TGameFile>& files) {
         files.erase(files.begin() + 4);
       },
       TWhere::Game, "ACTORS.MNI", "is not there"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryPictures pictures(exported);
    TGraphicsManifest manifest = exported.manifest;
    std::vector<TGameFile> files = game.Files();
    c.change(pictures, manifest, files);
    const TRun run = Import(manifest, files, pictures);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.refusal.where, c.where);
    EXPECT_EQ(run.refusal.name, c.file);
    EXPECT_EQ(run.refusal.text, c.text);
  }
}

TEST(GraphicsPictures, PixelsBecomeColourNumbersOrAreRefused) {
  const TPalette& palette = DefaultPalette();
  // An index is the colour number, plus 16 when transparent: 12 becomes 28. Alpha 128 and above is
  // opaque. A transparent pixel of a foreign colour is accepted as 16, while an opaque one has no
  // number and is refused.
  const struct {
    const char* name;
    uint32_t argb;
    bool masked;
    int index;  // -1: refused
    std::string refusal;
  } cases[] = {
      {"opaque colour", palette[9], false, 9, ""},
      {"alpha 128 is opaque", (palette[12] & 0x00FFFFFF) | 0x80000000, false, 12, ""},
      {"alpha 127 is transparent", (palette[12] & 0x00FFFFFF) | 0x7F000000, true, 28, ""},
      {"transparent, another colour", 0x00123456, true, 16, ""},
      {"opaque, another colour", 0xFF123456, true, -1,
       "pixel 0,0 is #123456, which is not one of the 16 colours"},
      {"nearly opaque, another colour", 0x80AA0001, true, -1,
       "pixel 0,0 is #aa0001 with alpha 128, which is not one of the 16 colours"},
      {"transparent without a mask", palette[1] & 0x00FFFFFF, false, -1,
       "pixel 0,0 is transparent (#0000aa with alpha 0), but this picture has no mask"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPixmap pixels(2, 1);
    pixels.WritePixel(0, 0, c.argb);
    pixels.WritePixel(1, 0, palette[0]);
    TIndexedPicture picture;
    TPixelRefusal refusal;
    const bool ok = PictureFromPixels(pixels, c.masked, picture, refusal);
    EXPECT_EQ(ok, c.index >= 0);
    if (ok) {
      EXPECT_EQ(picture.At(0, 0), c.index);
      EXPECT_EQ(picture.At(1, 0), 0);
    } else {
      // The message gives the alpha only where it is not 255, as the two opaque foreign colours
      // show.
      EXPECT_EQ(refusal.Text(), c.refusal);
    }
  }
}

TEST(GraphicsManifest, ReadsWhatItWritesAndRefusesDamage) {
  const TFixtureGame game;
  const TGraphicsExport exported = ExportGraphics(game.Source());
  const std::string text = WriteGraphicsManifest(exported.manifest);
  TGraphicsManifest back;
  std::string problem;
  ASSERT_TRUE(ReadGraphicsManifest(text, back, problem)) << problem;
  EXPECT_EQ(back, exported.manifest);

  // Replaces the first match, which is the earliest record in the text: a width of 2 is found in
  // row 0, frame 0. A pattern that is not found fails the test, since the text would otherwise
  // stay undamaged unnoticed.
  auto replaced = [&text](const std::string& from, const std::string& to) {
    std::string damaged = text;
    const size_t at = damaged.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? damaged : damaged.replace(at, from.size(), to);
  };
  const struct {
    const char* name;
    std::string text;
    std::string problem;
  } cases[] = {
      {"cut short", text.substr(0, text.size() / 2), "is not JSON (at byte "},
      {"empty", "", "is not JSON (at byte "},
      {"not an object", "[]", "is not a JSON object"},
      {"another format", replaced("export 1", "export 2"), "is of the format"},
      {"no sheets", replaced("\"sheets\"", "\"sheet\""), "sheets is not a list"},
      {"a negative width", replaced("\"width\": 2", "\"width\": -2"),
       "actors[0].rows[0][0].width is not a whole number from 0 to 65535"},
      {"an offset as text", replaced("\"offset\": 0", "\"offset\": \"0\""),
       "actors[0].rows[0][0].offset is not a whole number from -2147483648 to 2147483647"},
      {"a picture outside the folder", replaced("\"actors/000-01.png\"", "\"../000-01.png\""),
       "actors[0].rows[0][1].picture is neither null nor a relative path ending in .png"},
      {"a sheet of no known coding", replaced("\"coding\": \"font\"", "\"coding\": \"bold\""),
       "sheets[2].coding is not one of solid, masked and font"},
      {"a picture for an empty frame", replaced("\"picture\": null", "\"picture\": \"a.png\""),
       "actors[0].rows[0][3].picture is given for an empty frame"},
      {"one picture for two sizes", replaced("\"actors/000-01.png\"", "\"actors/000-00.png\""),
       "actors[0].rows[0][1].picture \"actors/000-00.png\" is used by a record of another size "
       "or offset, or by another file"},
      {"a file named twice", replaced("\"file\": \"FONTS.MNI\"", "\"file\": \"TILES.MNI\""),
       "sheets[2].file \"TILES.MNI\" is named twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ReadGraphicsManifest(c.text, back, problem));
    // Just the beginning is compared, so a listed text can leave out a varying rest such as the
    // byte number of a JSON error.
    EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem) << problem;
  }
}

}  // namespace
}  // namespace vantor
