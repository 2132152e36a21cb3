// Damaged, truncated and hostile files through every reader: each must give its documented
// outcome (null, a message, a skipped entry), never a crash, an endless loop or an
// allocation that follows a count instead of the bytes that are there; and extraction must
// write nothing outside the folder it was told to.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/extract.h"
#include "app/load_issues.h"
#include "app/tool.h"
#include "app/version.h"
#include "codec/converters.h"
#include "codec/pics.h"
#include "codec/rle.h"
#include "formats/actor_info.h"
#include "formats/archive.h"
#include "formats/level_map.h"
#include "formats/temp_folder.h"
#include "graphics/frame_image.h"
#include "graphics/sheets.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "support/scripted_input.h"

namespace vantor {
namespace {

using fixtures::FileBytes;
using fixtures::FolderNames;
using fixtures::TCurrentFolder;
using fixtures::TTempFolder;

// The texts of the viewer's boxes for what a reader found.
struct TMessages {
  std::vector<std::string> texts;
};

// The reader's value; the box texts of its issues go to `messages`.
template <class T>
std::unique_ptr<T> Read(TLoaded<T> loaded, TMessages& messages) {
  for (const TLoadIssue& issue : loaded.issues) messages.texts.push_back(IssueBoxText(issue));
  return std::move(loaded.value);
}

std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, size_t length) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)};
}

std::vector<uint8_t> Padded(std::vector<uint8_t> bytes, size_t length) {
  bytes.resize(length, 0);
  return bytes;
}

void PutInt32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k)
    bytes[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
}

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

std::vector<uint8_t> Words(const std::vector<uint16_t>& words) {
  std::vector<uint8_t> bytes(words.size() * 2);
  for (size_t i = 0; i < words.size(); ++i) PutWord(bytes, 2 * i, words[i]);
  return bytes;
}

// The numbers every count and offset is tried with.
constexpr int32_t kEdgeNumbers[] = {0, 1, 0x7FFF, 0xFFFF, 0x7FFFFFFF, -1, INT32_MIN};

// A stream of `size` bytes, `head` and then zeros, that holds none of the zeros in memory.
class TZeroStream final : public TStream {
 public:
  TZeroStream(std::vector<uint8_t> head, int64_t size) : head_(std::move(head)), size_(size) {}
  bool Eof() override { return pos_ >= size_; }
  int64_t Pos() override { return pos_; }
  int64_t Size() override { return size_; }
  int64_t Seek(int64_t position) override { return pos_ = std::clamp<int64_t>(position, 0, size_); }
  int Flush() override { return 0; }
  int Close() override { return 0; }
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = std::clamp<int64_t>(size_ - pos_, 0, std::max<int64_t>(count, 0));
    auto* out = static_cast<uint8_t*>(buffer);
    for (int64_t i = 0; i < n; ++i) {
      const int64_t at = pos_ + i;
      out[i] = at < static_cast<int64_t>(head_.size()) ? head_[static_cast<size_t>(at)] : 0;
    }
    pos_ += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }

 private:
  std::vector<uint8_t> head_;
  int64_t size_;
  int64_t pos_ = 0;
};

// ---- files cut at every length --------------------------------------------------------

const std::vector<uint16_t> kLevelCells = {8, 16, 24, 32, 40, 16000, 16040, 0};
const std::vector<TVantorActorStruct> kLevelActors = {{31, 1, 2}, {40, 3, 0}};

TEST(BadInputTruncated, LevelAtEveryLength) {
  const std::vector<uint8_t> level = WriteLevel(0x12, 0x34, 4, kLevelActors, kLevelCells);
  for (size_t n = 0; n <= level.size(); ++n) {
    SCOPED_TRACE("length " + std::to_string(n));
    TMemoryStream stream(Cut(level, n));
    TMessages messages;
    const auto map = Read(LoadMap(stream), messages);
    if (n <= 2) {
      // Both bytes of the width are missing, so it reads as 0: rejected.
      EXPECT_FALSE(map);
      ASSERT_FALSE(messages.texts.empty());
      EXPECT_EQ(messages.texts.back(), "Map width is 0");
      continue;
    }
    ASSERT_TRUE(map);
    EXPECT_EQ(map->MapWidth, 4);
    EXPECT_EQ(map->Actors.size(), map->ActorSize / 3u);
    const size_t afterActors = 6 + 6 * map->Actors.size();
    const size_t words = n > afterActors ? (n - afterActors) / 2 : 0;
    ASSERT_EQ(map->TileMap.size(), words + 4);
    EXPECT_TRUE(
        std::all_of(map->TileMap.end() - 4, map->TileMap.end(), [](uint16_t w) { return w == 0; }));
    EXPECT_LE(size_t{map->MapWidth} * map->MapHeight, map->TileMap.size());
    ASSERT_FALSE(messages.texts.empty());
    EXPECT_EQ(messages.texts.back(), " has unexpected size of MapData:: " + std::to_string(words));
    if (n >= 6 + 6 * kLevelActors.size()) {
      // The actor list is whole: the cells that are there are the cells written.
      EXPECT_EQ(map->Actors, kLevelActors);
      for (size_t i = 0; i < words; ++i) EXPECT_EQ(map->TileMap[i], kLevelCells[i]);
    }
  }
}

TEST(BadInputTruncated, ArchiveAtEveryLength) {
  const std::vector<TArchiveFile> files = {{"A.MNI", {1, 2, 3}}, {"B.MNI", {4, 5}}};
  const std::vector<uint8_t> archive = WriteArchive(files, 3);
  for (size_t n = 0; n <= archive.size(); ++n) {
    SCOPED_TRACE("length " + std::to_string(n));
    const std::vector<uint8_t> bytes = Cut(archive, n);
    TMemoryStream stream(bytes);
    const std::vector<TVantorFileEntry> entries = ReadArchiveDirectory(stream);
    ASSERT_GE(entries.size(), 1u);
    EXPECT_LE(entries.size(), n / 20 + 1);
    const TTempFolder temp;
    ExtractEntries(stream, entries, temp.Path());
    // Every written file holds its entry's Size bytes: those of the archive, then zeros.
    for (const std::string& name : FolderNames(temp.Path())) {
      const auto entry = std::find_if(entries.begin(), entries.end(),
                                      [&](const TVantorFileEntry& e) { return e.Name == name; });
      ASSERT_NE(entry, entries.end()) << name;
      std::vector<uint8_t> expected;
      for (int32_t i = 0; i < entry->Size; ++i) {
        const size_t at = static_cast<size_t>(entry->Offset) + static_cast<size_t>(i);
        expected.push_back(at < bytes.size() ? bytes[at] : 0);
      }
      EXPECT_EQ(FileBytes(temp.File(name)), expected) << name;
    }
    if (n == archive.size()) {
      EXPECT_EQ(FolderNames(temp.Path()), (std::set<std::string>{"A.MNI", "B.MNI"}));
    }
  }
}

TEST(BadInputTruncated, ActorInfoAtEveryLength) {
  const std::vector<std::vector<TVantorImageEntry>> rows = {
      {{1, 1, 0}}, {{2, 3, 40}, {1, 2, 280}}, {}, {{3, 4, 65536 + 100}}};
  const std::vector<uint8_t> info = WriteActorInfo(rows);
  for (size_t n = 0; n <= info.size(); ++n) {
    SCOPED_TRACE("length " + std::to_string(n));
    TMemoryStream stream(Cut(info, n));
    TMessages messages;
    const auto loaded = Read(LoadImageInfo(stream), messages);
    if (n % 2 != 0) {
      EXPECT_FALSE(loaded);
      continue;
    }
    ASSERT_TRUE(loaded);
    const size_t count = n >= 2 ? rows.size() : 0;
    ASSERT_EQ(loaded->FCount, count);
    ASSERT_EQ(loaded->FImageEntries.size(), count);
    ASSERT_EQ(loaded->FOffsets.size(), count);
    if (n < 2 * rows.size()) continue;  // the offset table itself is cut
    // With the offset table whole, every entry that is kept lies inside the file, and every
    // entry wholly inside the file is the one written.
    size_t word = rows.size();
    for (size_t r = 0; r < rows.size(); ++r) {
      ASSERT_LE(loaded->FImageEntries[r].size(), rows[r].size());
      for (size_t f = 0; f < loaded->FImageEntries[r].size(); ++f) {
        const size_t at = 2 * (word + 4 * f);
        EXPECT_LT(at, n);
        if (at + 8 <= n) {
          EXPECT_EQ(loaded->FImageEntries[r][f], rows[r][f]);
        }
      }
      word += 4 * rows[r].size();
    }
  }
}

TEST(BadInputTruncated, PicAndContainerIndexReadAsIfPaddedWithZeros) {
  // Readers without a length test read a cut file exactly as the same file filled up with
  // zero bytes.
  const std::vector<uint8_t> pic = {'P',  'I',  'C', 0,    1, 0, 2,    0,
                                    0x80, 0x01, 0,   0xFF, 0, 0, 0xC3, 0x3C};
  std::vector<uint8_t> pics(48, 0);
  pics[10] = 6;  // ImageStart
  pics[38] = 1;  // IntensityPlaneStart
  pics[44] = 1;  // one image entry
  pics[46] = 1;  // one sprite entry
  const std::vector<uint8_t> image = {2, 0, 4, 0, 9, 0, 0, 0, 'P', 'I', 'C', 'T', 0, 0, 0, 0};
  pics.insert(pics.end(), image.begin(), image.end());
  for (int i = 0; i < 32; ++i) pics.push_back(static_cast<uint8_t>(i * 7 + 1));

  for (size_t n = 0; n <= pic.size(); ++n) {
    SCOPED_TRACE("PIC length " + std::to_string(n));
    TMemoryStream cut(Cut(pic, n));
    TMemoryStream padded(Padded(Cut(pic, n), pic.size()));
    const TPixmapPtr fromCut = LoadPicPixmap(&cut);
    const TPixmapPtr fromPadded = LoadPicPixmap(&padded);
    ASSERT_EQ(!fromCut, !fromPadded);
    // Three bytes and a missing fourth read as the magic "PIC" and a zero byte.
    EXPECT_EQ(!fromCut, n < 3);
    if (fromCut) {
      EXPECT_EQ(*fromCut, *fromPadded);
    }
  }
  for (size_t n = 0; n <= pics.size(); ++n) {
    SCOPED_TRACE("container length " + std::to_string(n));
    TMemoryStream cut(Cut(pics, n));
    TMemoryStream padded(Padded(Cut(pics, n), pics.size()));
    const auto fromCut = ReadPicsStructure(&cut);
    const auto fromPadded = ReadPicsStructure(&padded);
    ASSERT_TRUE(fromCut && fromPadded);
    EXPECT_EQ(FormatPicsIndex(*fromCut), FormatPicsIndex(*fromPadded));
    EXPECT_EQ(fromCut->Images.size(), static_cast<size_t>(fromCut->ImageCount));
    EXPECT_EQ(fromCut->Sprites.size(), static_cast<size_t>(fromCut->SpriteCount));
  }
}

TEST(BadInputTruncated, RunLengthFilesAtEveryLength) {
  std::vector<uint8_t> plain;
  for (int i = 0; i < 40; ++i) plain.push_back(7);
  for (int i = 0; i < 20; ++i) plain.push_back(static_cast<uint8_t>(i));
  plain.push_back(9);
  plain.push_back(9);
  TMemoryStream packed;
  {
    auto writer = WriteRLEStream(&packed);
    ASSERT_TRUE(writer);
    ASSERT_EQ(writer->Write(plain.data(), static_cast<int64_t>(plain.size())),
              static_cast<int64_t>(plain.size()));
    ASSERT_EQ(writer->Close(), 0);
  }
  const std::vector<uint8_t> coded = packed.Bytes();
  for (size_t n = 0; n <= coded.size(); ++n) {
    SCOPED_TRACE("length " + std::to_string(n));
    TMemoryStream source(Cut(coded, n));
    auto reader = ReadRLEStream(&source);
    ASSERT_TRUE(reader);
    std::vector<uint8_t> out(plain.size() + 16, 0xEE);
    const int64_t got = reader->Read(out.data(), static_cast<int64_t>(out.size()));
    ASSERT_GE(got, 0);
    ASSERT_LE(got, static_cast<int64_t>(plain.size()));
    EXPECT_TRUE(reader->Eof());
    // What comes out is the original, with zeros where the coded bytes are missing.
    for (int64_t i = 0; i < got; ++i) {
      const auto k = static_cast<size_t>(i);
      EXPECT_TRUE(out[k] == plain[k] || out[k] == 0) << "byte " << i;
    }
    if (n == coded.size()) {
      EXPECT_EQ(got, static_cast<int64_t>(plain.size()));
      EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.begin()));
    }
  }

  // The flag-word coding, 8 bytes stated: a run with a count of 0 (nothing in the word-file
  // decoder, 65536 words in the stream), a run of three words, one word.
  const std::vector<uint8_t> words = Words({8, 0, 0xFEFE, 0, 0x0055, 0xFEFE, 3, 0x00AB, 0x1234});
  for (size_t n = 0; n <= words.size(); ++n) {
    SCOPED_TRACE("word length " + std::to_string(n));
    TMemoryStream source(Cut(words, n));
    TMemoryStream destination;
    const int result = DecodeRLEWFile(&source, &destination, 0xFEFE);
    // Half of the last word still counts as a word; an empty file states a length of 0.
    const bool whole = n == 0 || n + 1 >= words.size();
    EXPECT_EQ(result, whole ? kRLEWDecoded : kRLEWSourceShort);
    EXPECT_LE(destination.Size(), 8);
    TMemoryStream again(Cut(words, n));
    auto stream = ReadRLEWStream(&again, 0xFEFE);
    ASSERT_TRUE(stream);
    uint8_t buffer[64];
    EXPECT_LE(stream->Read(buffer, sizeof buffer), 8);
  }
}

// ---- counts and offsets at their edges --------------------------------------------------

TEST(BadInputEdges, ArchiveEntryOffsetsAndSizes) {
  // Slot 0 is a good file; slot 1 gets the offset and size under test. 44 bytes in all.
  const std::vector<uint8_t> base =
      WriteArchive({{"FIRST.MNI", {1, 2, 3, 4}}, {"TEST.MNI", {}}}, 2);
  ASSERT_EQ(base.size(), 44u);
  struct TCase {
    int32_t offset;
    int32_t size;
    TEntryAction action;
    size_t present;  // bytes taken from the archive; the rest of Size are zeros
  };
  const TCase cases[] = {
      {0, 1, TEntryAction::Write, 1},
      {1, 0, TEntryAction::Write, 0},
      {40, 4, TEntryAction::Write, 4},
      {44, 0, TEntryAction::Write, 0},  // at the end: an empty file
      {44, 3, TEntryAction::Write, 0},  // at the end: three zero bytes
      {40, 0x7FFF, TEntryAction::Write, 4},
      {40, 0xFFFF, TEntryAction::Write, 4},
      {40, -1, TEntryAction::Write, 0},  // a negative size copies nothing
      {40, INT32_MIN, TEntryAction::Write, 0},
      {40, 0x7FFFFFFF, TEntryAction::SkipFill, 0},  // 2 GiB of zeros is not written
      {45, 1, TEntryAction::SkipOffset, 0},
      {0x7FFF, 1, TEntryAction::SkipOffset, 0},
      {0xFFFF, 0, TEntryAction::SkipOffset, 0},
      {0x7FFFFFFF, 1, TEntryAction::SkipOffset, 0},
      {-1, 1, TEntryAction::SkipOffset, 0},
      {INT32_MIN, 4, TEntryAction::SkipOffset, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset) + " size " + std::to_string(c.size));
    std::vector<uint8_t> bytes = base;
    PutInt32(bytes, 32, c.offset);
    PutInt32(bytes, 36, c.size);
    TMemoryStream stream(bytes);
    const auto entries = ReadArchiveDirectory(stream);
    ASSERT_EQ(entries.size(), 2u);
    const auto plan = PlanExtraction(entries, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(plan[0], TEntryAction::Write);
    EXPECT_EQ(plan[1], c.action);
    const TTempFolder temp;
    const TExtractResult result = ExtractEntries(stream, entries, temp.Path());
    EXPECT_EQ(FileBytes(temp.File("FIRST.MNI")), (std::vector<uint8_t>{1, 2, 3, 4}));
    if (c.action != TEntryAction::Write) {
      EXPECT_EQ(FolderNames(temp.Path()), std::set<std::string>{"FIRST.MNI"});
      EXPECT_EQ(result.failed, 1);
      EXPECT_EQ(ExtractFailureText(result), "1 file could not be written: TEST.MNI");
      continue;
    }
    EXPECT_EQ(result.failed, 0);
    std::vector<uint8_t> expected(static_cast<size_t>(std::max(c.size, 0)), 0);
    std::copy_n(bytes.begin() + std::max(c.offset, 0), c.present, expected.begin());
    EXPECT_EQ(FileBytes(temp.File("TEST.MNI")), expected);
  }
}

TEST(BadInputEdges, ArchiveFirstOffsetSetsTheSlotCount) {
  // The slot count is the first offset / 20, whatever the archive holds; slots beyond its
  // end are not read. 100 million slots claimed by a 64-byte archive read as 4 entries.
  std::vector<uint8_t> archive = WriteArchive({{"A.MNI", {1}}, {"B.MNI", {2}}, {"C.MNI", {3}}}, 3);
  archive.resize(64, 0);
  struct TCase {
    int32_t first;
    size_t entries;
  };
  const TCase cases[] = {{0, 1},      {1, 1},          {39, 1},         {40, 2}, {0x7FFF, 4},
                         {0xFFFF, 4}, {2000000000, 4}, {0x7FFFFFFF, 4}, {-1, 1}, {INT32_MIN, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE("first offset " + std::to_string(c.first));
    std::vector<uint8_t> bytes = archive;
    PutInt32(bytes, 12, c.first);
    TMemoryStream stream(bytes);
    const auto entries = ReadArchiveDirectory(stream);
    EXPECT_EQ(entries.size(), c.entries);
    EXPECT_EQ(entries.front().Offset, c.first);
  }
}

TEST(BadInputEdges, ActorInfoRowOffsets) {
  // Two rows: row 0 at word 2 (its offset is the row count), row 1 at the word under test,
  // then two entries; 10 words in all.
  const std::vector<uint16_t> entries = {1, 1, 0, 0, 2, 2, 40, 0};
  struct TCase {
    uint16_t second;
    size_t row0;
    size_t row1;
    std::vector<std::string> messages;  // rows whose gap counts more than 255 frames
  };
  const TCase cases[] = {
      {6, 1, 1, {}},
      {2, 0, 2, {}},  // equal offsets: an empty row
      {0, 0, 2, {}},  // a drop of 2 words: no frames; row 1 reads from byte 0
      {1, 0, 2, {}},
      {10, 2, 0, {}},  // row 1 at the end of the file
      {11, 2, 0, {}},  // row 1 past the end: no frames
      // Row 0 counts thousands of frames but keeps the two in the file; row 1 lies past the
      // end, and its gap to the end, negative, counts thousands too.
      {0x7FFF, 2, 0, {"0", "1"}},
      {0xFFFF, 2, 0, {"0", "1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("second offset " + std::to_string(c.second));
    std::vector<uint16_t> words = {2, c.second};
    words.insert(words.end(), entries.begin(), entries.end());
    TMemoryStream stream(Words(words));
    TMessages messages;
    const auto info = Read(LoadImageInfo(stream), messages);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->FImageEntries[0].size(), c.row0);
    EXPECT_EQ(info->FImageEntries[1].size(), c.row1);
    EXPECT_EQ(messages.texts, c.messages);
  }

  // A drop of 4 or more words counts 65536 - d / 4 frames, but only those inside the file
  // are kept: 6 rows, row 1 four words below row 0.
  std::vector<uint16_t> words = {6, 2, 6, 6, 6, 6};
  words.insert(words.end(), entries.begin(), entries.end());
  TMemoryStream stream(Words(words));
  TMessages messages;
  const auto info = Read(LoadImageInfo(stream), messages);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->FImageEntries[0].size(), 2u);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"0"});
}

TEST(BadInputEdges, FrameSizesAndOffsets) {
  // Two 40-byte cells of frame data; each frame alone in its row.
  const std::vector<uint8_t> data(80, 0x55);
  struct TCase {
    uint16_t width;
    uint16_t height;
    int32_t offset;
    bool pixmap;  // GetFramePixmap gives a picture
  };
  const TCase cases[] = {
      {0, 0, 0, true},  // no pixels: an empty pixmap, and no image
      {1, 0, 0, true},
      {1, 1, 0, true},
      {2, 1, 1, true},
      {1, 1, 80, true},  // at the end: zeros
      {1, 1, 81, false},
      {1, 1, 0x7FFF, false},
      {1, 1, 0xFFFF, false},
      {1, 1, 0x7FFFFFFF, false},
      {1, 1, -1, false},
      {1, 1, INT32_MIN, false},
      {0x7FFF, 1, 0, true},  // 262136 x 8 pixels: allowed, zeros past the data
      {0xFFFF, 1, 40, true},
      {1, 0xFFFF, 0, true},
      {0x7FFF, 0x7FFF, 0, false},  // over the picture limit
      {0xFFFF, 0xFFFF, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                 std::to_string(c.offset));
    TImageInfo info;
    info.FCount = 1;
    info.FOffsets = {1};
    info.FImageEntries = {{{c.height, c.width, c.offset}}};
    TMemoryStream stream(data);
    const TPixmapPtr pixmap = GetFramePixmap(&info, &stream, 0, 0);
    EXPECT_EQ(bool(pixmap), c.pixmap);
    if (pixmap) {
      EXPECT_EQ(pixmap->Width(), c.width * 8);
      EXPECT_EQ(pixmap->Height(), c.height * 8);
    }
    const TImagePtr image = GetFrameImage(&info, &stream, 0, 0, 1, 3);
    EXPECT_EQ(bool(image), c.pixmap && c.width > 0 && c.height > 0);
    EXPECT_FALSE(GetFramePixmap(&info, &stream, 0, 1));
    EXPECT_FALSE(GetFramePixmap(&info, &stream, -1, 0));
  }
}

TEST(BadInputEdges, ContainerCountsAndPositions) {
  // Counts of 65535 from a 48-byte index: every entry reads as zeros.
  std::vector<uint8_t> index(48, 0);
  PutWord(index, 44, 0xFFFF);
  PutWord(index, 46, 0xFFFF);
  PutInt32(index, 10, 0x7FFFFFFF);  // ImageStart, times 16 in 32 bits
  PutInt32(index, 2, -1);           // FontStart
  PutWord(index, 38, 0xFFFF);       // IntensityPlaneStart, a 16-bit field
  TMemoryStream stream(index);
  const auto pics = ReadPicsStructure(&stream);
  ASSERT_TRUE(pics);
  EXPECT_EQ(pics->Images.size(), 65535u);
  EXPECT_EQ(pics->Sprites.size(), 65535u);
  EXPECT_EQ(pics->Images.back().Width, 0);
  EXPECT_EQ(pics->Images.back().Name, std::string(8, '\0'));
  EXPECT_EQ(pics->ImageStart, -16);
  EXPECT_EQ(pics->FontStart, -16);
  EXPECT_EQ(pics->IntensityPlaneStart, 0xFFFF * 16);

  // The container converters at every edge of base, plane size and entry offset: a picture
  // of the entry's size, black where the positions fall outside the data.
  const std::vector<uint8_t> data(64, 0xFF);
  for (const int32_t base : kEdgeNumbers) {
    for (const int32_t offset : kEdgeNumbers) {
      SCOPED_TRACE("base " + std::to_string(base) + " offset " + std::to_string(offset));
      TImageEntry entry;
      entry.Width = 1;
      entry.Height = 2;
      entry.Offset = offset;
      TMemoryStream pictures(data);
      for (const int32_t planeSize : kEdgeNumbers) {
        const TPixmapPtr sixteen = DecodePicsImagePixmap(&pictures, entry, base, planeSize);
        ASSERT_TRUE(sixteen);
        EXPECT_EQ(sixteen->Width(), 8);
        EXPECT_EQ(sixteen->Height(), 2);
      }
      const TPixmapPtr four = DecodePicsFourColourPixmap(&pictures, entry, base);
      ASSERT_TRUE(four);
      EXPECT_EQ(four->Width(), 4);
      if (int64_t{base} + offset >= 64) {
        EXPECT_EQ(four->ReadPixel(0, 0), kFourColourPalette[0]);
      }
    }
  }
}

TEST(BadInputEdges, ConverterSizes) {
  // Every converter at every pair of edge sizes: null for a negative size or a picture over
  // the limit, otherwise a picture of exactly the size asked for.
  const std::vector<uint8_t> data(256, 0xA5);
  struct TConverter {
    const char* name;
    int pixelsPerByte;
    std::function<TPixmapPtr(TStream*, int32_t, int32_t)> run;
  };
  const TConverter converters[] = {
      {"sequential", 8,
       [](TStream* s, int32_t w, int32_t h) {
         return DecodeSequentialPlanarPixmap(s, 3, w, h, 0, -1);
       }},
      {"adjacent", 8,
       [](TStream* s, int32_t w, int32_t h) { return DecodeAdjacentPlanarPixmap(s, 1, w, h, -1); }},
      {"paged", 8, [](TStream* s, int32_t w, int32_t h) { return LoadPagedPlanarPixmap(s, w, h); }},
      {"run-length paged", 8,
       [](TStream* s, int32_t w, int32_t h) { return LoadRLEPagedPlanarPixmap(s, w, h); }},
      {"four-colour", 4,
       [](TStream* s, int32_t w, int32_t h) { return DecodeFourColourPixmap(s, 3, w, h, 0); }},
      {"interlaced", 4,
       [](TStream* s, int32_t w, int32_t h) { return LoadInterlacedFourColourPixmap(s, w, h); }},
  };
  for (const TConverter& converter : converters) {
    for (const int32_t w : kEdgeNumbers) {
      for (const int32_t h : kEdgeNumbers) {
        SCOPED_TRACE(std::string(converter.name) + " " + std::to_string(w) + " x " +
                     std::to_string(h));
        TMemoryStream stream(data);
        const TPixmapPtr pixmap = converter.run(&stream, w, h);
        const int64_t pixelWidth = int64_t{w} * converter.pixelsPerByte;
        const bool allowed =
            w >= 0 && h >= 0 && pixelWidth <= INT_MAX / 4 && PixmapSizeAllowed(pixelWidth, h);
        ASSERT_EQ(bool(pixmap), allowed);
        if (pixmap) {
          EXPECT_EQ(pixmap->Width(), pixelWidth);
          EXPECT_EQ(pixmap->Height(), h);
        }
      }
    }
  }
}

TEST(BadInputEdges, LevelWidthsOfOneAndZero) {
  std::vector<uint16_t> cells(kLevelCellWords, 8);
  {
    const std::vector<uint8_t> bytes = WriteLevel(0, 0, 1, {}, cells);
    TMemoryStream stream(bytes);
    TMessages messages;
    const auto map = Read(LoadMap(stream), messages);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->MapHeight, 32768);
    EXPECT_TRUE(messages.texts.empty());
  }
  {
    // 65540 cells at width 1 make 65544 rows, kept in 16 bits: 8.
    cells.assign(65540, 0);
    const std::vector<uint8_t> bytes = WriteLevel(0, 0, 1, {}, cells);
    TMemoryStream stream(bytes);
    TMessages messages;
    const auto map = Read(LoadMap(stream), messages);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->MapHeight, 8);
    EXPECT_LE(size_t{map->MapWidth} * map->MapHeight, map->TileMap.size());
  }
  {
    const std::vector<uint8_t> bytes = WriteLevel(0, 0, 0, {{31, 0, 0}}, cells);
    TMemoryStream stream(bytes);
    TMessages messages;
    EXPECT_FALSE(Read(LoadMap(stream), messages));
    ASSERT_FALSE(messages.texts.empty());
    EXPECT_EQ(messages.texts.back(), "Map width is 0");
  }
}

TEST(BadInputEdges, SizesBeyond256MiBAreRefusedWithAMessage) {
  // A level file of 4 GiB would need a cell array of 4 GiB.
  TZeroStream huge({0, 0, 64, 0, 0, 0}, int64_t{4} * 1024 * 1024 * 1024);
  TMessages messages;
  EXPECT_FALSE(Read(LoadMap(huge), messages));
  ASSERT_FALSE(messages.texts.empty());
  EXPECT_EQ(messages.texts.back(), "The level is too large: its map would need more than 256 MiB");

  // A PIC header of 65535 x 65535 groups: the library gives no picture, the tool says why.
  const TTempFolder temp;
  const std::string in = temp.Write("BIG.PIC", {'P', 'I', 'C', 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3});
  EXPECT_FALSE(LoadPicPixmap(in));
  testing::internal::CaptureStderr();
  const int status = RunTool({"vantor-tool", "picture", "pic", in, temp.File("out.png")});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("BIG.PIC"), std::string::npos) << err;
  EXPECT_NE(err.find("is not a usable PIC picture"), std::string::npos) << err;
  EXPECT_EQ(FolderNames(temp.Path()), std::set<std::string>{"BIG.PIC"});
}

TEST(BadInputEdges, SpriteExportOfFramesPastTheData) {
  // A 4-byte graphics file and rows of 1024 x 1024-pixel frames: the tool exports what its
  // budget allows, says in one line how many it left out, and succeeds.
  const TTempFolder temp;
  const std::string graphics = temp.Write("ACTORS.MNI", {0, 0, 0, 0});
  const std::vector<std::vector<TVantorImageEntry>> rows(
      3, std::vector<TVantorImageEntry>(4, {128, 128, 0}));
  const std::string info = temp.Write("ACTRINFO.MNI", WriteActorInfo(rows));
  const std::string out = temp.File("out");
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunTool({"vantor-tool", "sprites", graphics, info, out}), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  // 16 MiB holds three frames of 4 MiB and their files.
  EXPECT_EQ(FolderNames(out), (std::set<std::string>{"Pix_0_0.png", "Pix_0_1.png", "Pix_0_2.png"}));
  EXPECT_NE(err.find("9 frames not exported (the first: Pix_0_3.png)"), std::string::npos) << err;
}

// ---- names that try to leave the folder -------------------------------------------------

TEST(BadInputNames, ExtractionWritesOnlyPlainNamesInsideTheTarget) {
  const TTempFolder temp;
  const std::string target = temp.File("target");
  ASSERT_TRUE(CreateDir(target));
  const std::vector<uint8_t> sentinel = {'k', 'e', 'e', 'p'};
  temp.Write("SENT.MNI", sentinel);
  const std::vector<std::string> unsafe = {
      "../SENT.MNI", "..\\SENT.MNI", "/SENT.MNI", "target/../X", "SUB/A.MNI", "C:SENT.MNI",  "..",
      ".",           "...",          "A\x01.MNI", "A\tB.MNI",    "A\x7F.MNI", " ../SENT.MNI"};
  std::vector<TArchiveFile> files;
  for (const std::string& name : unsafe) files.push_back({name, {9, 9}});
  files.push_back({"GOOD.MNI", {1, 2}});
  files.push_back({"\t PAD.MNI  ", {3}});  // blanks and controls at both ends are trimmed
  files.push_back({"", {4}});              // an empty name: nothing, and no failure
  const std::string archive = temp.Write("GAME.STN", WriteArchive(files, 20));
  const std::set<std::string> before = FolderNames(temp.Path());

  TScriptedDialogs dialogs;
  dialogs.confirmAnswers = {true};
  {
    const TCurrentFolder inTarget(target);
    ExtractArchive(archive, dialogs, kAppTitle, target);
  }
  EXPECT_EQ(FolderNames(temp.Path()), before);
  EXPECT_EQ(FileBytes(temp.File("SENT.MNI")), sentinel);
  EXPECT_FALSE(std::filesystem::exists("/SENT.MNI"));
  EXPECT_EQ(FolderNames(target), (std::set<std::string>{"GOOD.MNI", "PAD.MNI"}));
  EXPECT_EQ(FileBytes(target + "/GOOD.MNI"), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(FileBytes(target + "/PAD.MNI"), std::vector<uint8_t>{3});
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].kind, "confirm");
  EXPECT_EQ(dialogs.shown[1].text,
            std::to_string(unsafe.size()) + " files could not be written, the first: ../SENT.MNI");

  // The tool's extract command keeps to its folder the same way, and says so. It takes only
  // archives whose names are printable ASCII, so it is given the unsafe names of that kind.
  std::vector<TArchiveFile> printable;
  for (const TArchiveFile& file : files) {
    if (std::all_of(file.name.begin(), file.name.end(),
                    [](char c) { return c >= ' ' && c <= '~'; }))
      printable.push_back(file);
  }
  ASSERT_EQ(printable.size(), files.size() - 4);
  printable.push_back({"  PAD.MNI  ", {3}});
  const std::string printableArchive = temp.Write("PRINT.STN", WriteArchive(printable, 20));
  const std::string toolTarget = temp.File("tool");
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunTool({"vantor-tool", "extract", printableArchive, toolTarget}), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(FolderNames(toolTarget), (std::set<std::string>{"GOOD.MNI", "PAD.MNI"}));
  EXPECT_EQ(FileBytes(temp.File("SENT.MNI")), sentinel);
}

TEST(BadInputNames, CancelWritesNothing) {
  const TTempFolder temp;
  const std::string target = temp.File("target");
  ASSERT_TRUE(CreateDir(target));
  const std::string archive =
      temp.Write("GAME.VOL", WriteArchive({{"A.MNI", {1}}, {"../B.MNI", {2}}}, 2));
  const std::set<std::string> before = FolderNames(temp.Path());
  TScriptedDialogs dialogs;
  dialogs.confirmAnswers = {false};
  {
    const TCurrentFolder inTarget(target);
    ExtractArchive(archive, dialogs, kAppTitle, target);
  }
  EXPECT_EQ(FolderNames(temp.Path()), before);
  EXPECT_TRUE(FolderNames(target).empty());
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Extract all files from GAME.VOL to folder " + target + "?");
}

}  // namespace
}  // namespace vantor
