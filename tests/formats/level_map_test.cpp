/*
 * Checks the loading and writing of level maps, the cheap size test and the meaning of cell words.
 * A level is a 6-byte header (backdrop, music, 16-bit width, 16-bit count of actor words), then
 * actor records of three words, then cell words to the end, all little-endian. The loader appends
 * four zero words to the cells and derives the height from the total. Tests build bytes with
 * WriteLevel, damage or cut them, and compare the map and the ordered list of issues. An issue may
 * come with a usable map or with none.
 */
#include "formats/level_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/temp_folder.h"

namespace vantor {
namespace {

using ::vantor::fixtures::TTempFolder;
using Bytes = std::vector<uint8_t>;

// `words` is the count from the header, not the number of records: 301 gives an issue with 301.
TLoadIssue ActorCountIssue(int64_t words) {
  return {TLoadIssueKind::ActorWordsNotTriple, "", 0, words};
}
// An empty `file` is what the loader reports for a stream that was given no name.
TLoadIssue SizeIssue(int64_t cellWords, const std::string& file = {}) {
  return {TLoadIssueKind::CellCountNotExact, file, 0, cellWords};
}
TLoadIssue MisalignedIssue(int64_t index, uint16_t word) {
  return {TLoadIssueKind::CellWordMisaligned, "", index, 0, word};
}
const TLoadIssue kWidthIssue{TLoadIssueKind::MapWidthZero};

// The three words grow at different rates, so swapped fields or shifted records show up: record 10
// is 10, 30, 70.
std::vector<TVantorActorStruct> SomeActors(int count) {
  std::vector<TVantorActorStruct> actors;
  for (int i = 0; i < count; ++i) {
    actors.push_back({static_cast<uint16_t>(i % 304), static_cast<uint16_t>(i * 3 % 64),
                      static_cast<uint16_t>(i * 7 % 512)});
  }
  return actors;
}

// Cell words that are all multiples of 8 and differ from their neighbours.
std::vector<uint16_t> SomeCells(int count) {
  // The products wrap at i = 8192, where 65536 is stored as 0. They remain multiples of 8, because
  // 65536 is one itself.
  std::vector<uint16_t> cells(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) cells[static_cast<size_t>(i)] = static_cast<uint16_t>(i * 8);
  return cells;
}

struct TLoad {
  std::unique_ptr<TVantorMap> map;
  TLoadIssues issues;
};

// The map and issues are moved out of the result, and a refused level leaves `map` null. Tests
// therefore assert on `map` before they read from it.
TLoad Load(std::vector<uint8_t> bytes) {
  TMemoryStream stream(std::move(bytes));
  TLoaded<TVantorMap> loaded = LoadMap(stream);
  return {std::move(loaded.value), std::move(loaded.issues)};
}

void PutWordAt(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

TEST(LoadMap, WellFormedLevelLoadsWithoutIssues) {
  const auto actors = SomeActors(100);
  const auto cells = SomeCells(kLevelCellWords);
  const auto bytes = WriteLevel(0x25, 0x83, 64, actors, cells);
  // The sum is 6 header bytes, 100 actors of 6 bytes and 32764 cells of 2 bytes. With the four
  // added words there are 32768 cells, or 512 rows of 64.
  ASSERT_EQ(bytes.size(), 66134u);

  const TLoad load = Load(bytes);
  ASSERT_TRUE(load.map);
  EXPECT_TRUE(load.issues.empty());
  const TVantorMap& map = *load.map;
  EXPECT_EQ(map.Backdrop, 0x25);
  EXPECT_EQ(map.Music, 0x83);
  EXPECT_EQ(map.MapWidth, 64);
  EXPECT_EQ(map.ActorSize, 300);
  EXPECT_EQ(map.MapHeight, 512);
  EXPECT_EQ(map.Actors, actors);
  ASSERT_EQ(map.TileMap.size(), 32768u);
  EXPECT_TRUE(std::equal(cells.begin(), cells.end(), map.TileMap.begin()));
  EXPECT_EQ(std::vector<uint16_t>(map.TileMap.end() - 4, map.TileMap.end()),
            std::vector<uint16_t>(4, 0));
}

TEST(LoadMap, AnOddByteAtTheEndIsIgnored) {
  auto bytes = WriteLevel(0, 0, 64, SomeActors(2), SomeCells(kLevelCellWords));
  bytes.push_back(0xFF);
  const TLoad load = Load(bytes);
  ASSERT_TRUE(load.map);
  EXPECT_TRUE(load.issues.empty());
  EXPECT_EQ(load.map->TileMap.size(), 32768u);
  // The last real cell still has its own value, so the odd byte neither shifted the words nor
  // became one.
  EXPECT_EQ(load.map->TileMap[kLevelCellWords - 1],
            static_cast<uint16_t>((kLevelCellWords - 1) * 8));
}

// An actor list length that is not a multiple of 3: the whole records are actors, the words
// left over become the first cells.
TEST(LoadMap, LeftOverActorWordsBecomeTheFirstCells) {
  struct TCase {
    uint16_t actorSize;
    size_t actors;
    bool countMessage;
  };
  const TCase cases[] = {
      {0, 0, false}, {1, 0, true}, {2, 0, true}, {300, 100, false}, {301, 100, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.actorSize);
    const auto actors = SomeActors(c.actorSize / 3);
    const auto cells = SomeCells(kLevelCellWords);
    // WriteLevel stores a count that fits the whole records, so the extra words are inserted by
    // hand and the count at byte 4 is replaced. For 301 that means 100 records, cells from byte
    // 606 and one extra word there.
    auto bytes = WriteLevel(0, 0, 64, actors, cells);
    // The left-over words, each a multiple of 8, go right after the whole records.
    const size_t extra = c.actorSize % 3;
    const size_t cellStart = 6 + 6 * actors.size();
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(cellStart), 2 * extra, 0);
    // 0x7F8 is 255 * 8; a word that is not a multiple of 8 would get the map refused.
    for (size_t k = 0; k < extra; ++k) PutWordAt(bytes, cellStart + 2 * k, 0x7F8);
    PutWordAt(bytes, 4, c.actorSize);

    const TLoad load = Load(bytes);
    ASSERT_TRUE(load.map);
    TLoadIssues expected;
    if (c.countMessage) expected.push_back(ActorCountIssue(c.actorSize));
    if (extra != 0) expected.push_back(SizeIssue(static_cast<int64_t>(kLevelCellWords + extra)));
    EXPECT_EQ(load.issues, expected);
    EXPECT_EQ(load.map->ActorSize, c.actorSize);
    EXPECT_EQ(load.map->Actors.size(), c.actors);
    EXPECT_EQ(load.map->Actors, actors);
    ASSERT_EQ(load.map->TileMap.size(), kLevelCellWords + extra + 4);
    for (size_t k = 0; k < extra; ++k) EXPECT_EQ(load.map->TileMap[k], 0x7F8);
    EXPECT_EQ(load.map->TileMap[extra], cells[0]);
    EXPECT_EQ(load.map->TileMap[extra + 1], cells[1]);
  }
}

// A wrong number of cells alone still gives a map, but a misaligned word does not. The size issue
// is listed first, as the count is known before the words are looked at.
TEST(LoadMap, ACellWordNotAMultipleOf8RejectsTheMapAfterTheSizeIssue) {
  struct TCase {
    int cellCount;
    TLoadIssues issues;
  };
  const TLoadIssue element = MisalignedIssue(5, 3);
  const TCase cases[] = {
      {kLevelCellWords, {element}},
      {32700, {SizeIssue(32700), element}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.cellCount);
    auto cells = SomeCells(c.cellCount);
    cells[5] = 3;
    cells[9] = 1;  // only the first such word is reported
    const TLoad load = Load(WriteLevel(0, 0, 64, {}, cells));
    EXPECT_FALSE(load.map);
    EXPECT_EQ(load.issues, c.issues);
  }
}

TEST(LoadMap, HeightIsTheWholeRowsOfTheCellsAndTheFourZeroWords) {
  struct TCase {
    uint16_t width;
    int cells;
    uint16_t height;
  };
  // The four added words count towards the height: 32768 / 100 gives 327 rows with 68 words left
  // over. In the last row, 70004 rows do not fit in 16 bits and become 4468.
  const TCase cases[] = {
      {64, kLevelCellWords, 512},
      {128, kLevelCellWords, 256},
      {100, kLevelCellWords, 327},
      {64, 0, 0},                                        // 4 / 64
      {1, 70000, static_cast<uint16_t>(70004 % 65536)},  // kept in 16 bits
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.cells);
    const TLoad load = Load(WriteLevel(0, 0, c.width, {}, SomeCells(c.cells)));
    ASSERT_TRUE(load.map);
    EXPECT_EQ(load.map->MapHeight, c.height);
    EXPECT_EQ(load.map->TileMap.size(), static_cast<size_t>(c.cells) + 4);
    // Width times height must not exceed the words held, or indexing by row and column would leave
    // TileMap. This has to hold for the wrapped height too.
    EXPECT_LE(size_t{load.map->MapWidth} * load.map->MapHeight, load.map->TileMap.size());
  }
}

TEST(LoadMap, AHeaderOnlyFileHasNoCells) {
  const TLoad load = Load(WriteLevel(0, 0, 64, {}, {}));
  ASSERT_TRUE(load.map);
  EXPECT_EQ(load.issues, TLoadIssues{SizeIssue(0)});
  EXPECT_TRUE(load.map->Actors.empty());
  EXPECT_EQ(load.map->MapHeight, 0);
  EXPECT_EQ(load.map->TileMap, std::vector<uint16_t>(4, 0));
}

TEST(LoadMap, WidthZeroIsRefusedWithoutDividing) {
  const TLoad wellSized = Load(WriteLevel(0, 0, 0, {}, SomeCells(kLevelCellWords)));
  EXPECT_FALSE(wellSized.map);
  EXPECT_EQ(wellSized.issues, TLoadIssues{kWidthIssue});

  // A file shorter than the width reads a width of 0 as well.
  const TLoad tiny = Load({0x01, 0x02});
  EXPECT_FALSE(tiny.map);
  EXPECT_EQ(tiny.issues, (TLoadIssues{SizeIssue(0), kWidthIssue}));
}

TEST(LoadMap, TheIssuesNameThePathWhenLoadedByPathOrGivenOne) {
  TTempFolder folder;
  const std::string path = folder.Write("A1.MNI", WriteLevel(0, 0, 64, {}, SomeCells(100)));

  const TLoaded<TVantorMap> byPath = LoadMap(path);
  EXPECT_TRUE(byPath.value);
  EXPECT_EQ(byPath.issues, TLoadIssues{SizeIssue(100, path)});

  auto stream = OpenRead(path);
  ASSERT_TRUE(stream);
  const TLoaded<TVantorMap> byStream = LoadMap(*stream);
  EXPECT_TRUE(byStream.value);
  EXPECT_EQ(byStream.issues, TLoadIssues{SizeIssue(100)});

  // The first load left the stream further on, and LoadMap reads from where the stream stands.
  stream->Seek(0);
  EXPECT_EQ(LoadMap(*stream, "named").issues, TLoadIssues{SizeIssue(100, "named")});

  // A file that cannot be opened gives no map and no issue either, so callers must test the value
  // and not the issue list.
  const TLoaded<TVantorMap> missing = LoadMap(folder.File("NONE.MNI"));
  EXPECT_FALSE(missing.value);
  EXPECT_TRUE(missing.issues.empty());
}

TEST(LoadMap, ReadsFromTheStreamsCurrentPosition) {
  auto bytes = WriteLevel(7, 9, 64, SomeActors(1), SomeCells(kLevelCellWords));
  // The three leading bytes must not enter the size calculation; counted in, they would add one
  // cell word and raise a size issue.
  bytes.insert(bytes.begin(), {0xAA, 0xBB, 0xCC});
  TMemoryStream stream(bytes);
  stream.Seek(3);
  const TLoaded<TVantorMap> loaded = LoadMap(stream);
  const auto& map = loaded.value;
  ASSERT_TRUE(map);
  EXPECT_TRUE(loaded.issues.empty());
  EXPECT_EQ(map->Backdrop, 7);
  EXPECT_EQ(map->TileMap.size(), 32768u);
}

// Every cut of a small level: no crash, the missing bytes read as 0, the cells that exist
// are the level's, and the map keeps its invariants.
TEST(LoadMap, EveryTruncationOfASmallLevelLoadsWhatExists) {
  const auto actors = SomeActors(2);
  const auto cells = SomeCells(10);
  // The level has 38 bytes: 6 of header, 12 of actors and 20 of cells. Cut to under 3 bytes, its
  // width reads as 0 and the map is refused. Cut to 3, the width is 5, the low byte of 0x0305.
  const auto full = WriteLevel(3, 4, 0x0305, actors, cells);
  for (size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE(length);
    const TLoad load = Load(std::vector<uint8_t>(full.begin(), full.begin() + length));
    if (length < 3) {
      EXPECT_FALSE(load.map);
      continue;
    }
    ASSERT_TRUE(load.map);
    // A width cut in half keeps its low byte.
    EXPECT_EQ(load.map->MapWidth, length == 3 ? 0x05 : 0x0305);
    // The count in the header decides, so records that were cut off are still there, with zeros
    // for the missing bytes.
    EXPECT_EQ(load.map->Actors.size(), load.map->ActorSize / 3u);
    // Cells begin at byte 18. A cut at 23 leaves 5 cell bytes, which make 2 whole words.
    const size_t cellBytes = length > 18 ? length - 18 : 0;
    ASSERT_EQ(load.map->TileMap.size(), cellBytes / 2 + 4);
    for (size_t i = 0; i < cellBytes / 2; ++i) EXPECT_EQ(load.map->TileMap[i], cells[i]);
    EXPECT_LE(size_t{load.map->MapWidth} * load.map->MapHeight, load.map->TileMap.size());
  }
}

// A stream that claims a size of gigabytes and reads as zeros but for a width of 64: the
// loader must refuse it without allocating for it.
class THugeStream final : public TStream {
 public:
  explicit THugeStream(int64_t size) : size_(size) {}
  bool Eof() override { return pos_ >= size_; }
  int64_t Pos() override { return pos_; }
  int64_t Size() override { return size_; }
  int64_t Seek(int64_t position) override { return pos_ = std::clamp<int64_t>(position, 0, size_); }
  int Flush() override { return 0; }
  int Close() override { return 0; }
  int64_t Read(void* buffer, int64_t count) override {
    // Seek keeps pos_ within 0 and size_, so the upper bound here is not negative, as std::clamp
    // requires. At the end n is 0.
    const int64_t n = std::clamp<int64_t>(count, 0, size_ - pos_);
    auto* out = static_cast<uint8_t*>(buffer);
    // Byte 2 is the low byte of the width; without the 64 there the map would be refused for a
    // zero width instead.
    for (int64_t k = 0; k < n; ++k, ++pos_) out[k] = pos_ == 2 ? 64 : 0;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }

 private:
  int64_t size_;
  int64_t pos_ = 0;
};

TEST(LoadMap, AMapOfMoreThan256MiBIsRefused) {
  THugeStream stream(int64_t{4} << 30);
  const TLoaded<TVantorMap> loaded = LoadMap(stream);
  EXPECT_FALSE(loaded.value);
  // The actor count reads as 0, so everything after the 6 header bytes counts as cells: 2147483645
  // words, without the four added ones. The shift is done in 64 bits because 4 << 30 does not fit
  // an int.
  const int64_t words = ((int64_t{4} << 30) - 6) / 2;
  EXPECT_EQ(loaded.issues,
            (TLoadIssues{SizeIssue(words), {TLoadIssueKind::MapTooLarge, "", 0, words}}));
}

// The cheap test agrees with the loader: exact exactly when loading finds nothing in the actor
// count or the size; the stream is left at its start.
TEST(LevelSizeIsExact, HoldsExactlyWhenTheLoaderHasNothingToSayAboutTheSizes) {
  struct TCase {
    const char* what;
    std::vector<uint8_t> bytes;
    bool exact;
  };
  std::vector<uint8_t> oddActors = WriteLevel(0, 0, 64, SomeActors(2), SomeCells(kLevelCellWords));
  // The file length stays the same and 7 / 3 still gives 2 records, so the number of cells is
  // right and the actor count alone makes this level inexact.
  PutWordAt(oddActors, 4, 7);  // 7 actor words: 2 records and a word of the cells
  std::vector<uint8_t> oddByte = WriteLevel(0, 0, 64, {}, SomeCells(kLevelCellWords));
  oddByte.push_back(0);
  const TCase cases[] = {
      {"well-formed", WriteLevel(1, 2, 64, SomeActors(100), SomeCells(kLevelCellWords)), true},
      {"no actors", WriteLevel(0, 0, 128, {}, SomeCells(kLevelCellWords)), true},
      {"an odd byte at the end", oddByte, true},
      {"a word short", WriteLevel(0, 0, 64, {}, SomeCells(kLevelCellWords - 1)), false},
      {"a word long", WriteLevel(0, 0, 64, {}, SomeCells(kLevelCellWords + 1)), false},
      {"an actor count not a multiple of 3", oddActors, false},
      {"the header only", WriteLevel(0, 0, 64, {}, {}), false},
      {"3 bytes", {1, 2, 3}, false},
      {"empty", {}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream stream(c.bytes);
    // Moves off the start, so the function has to rewind before measuring as well as afterwards.
    stream.Seek(3);
    EXPECT_EQ(LevelSizeIsExact(stream), c.exact);
    EXPECT_EQ(stream.Pos(), 0);
    const TLoad load = Load(c.bytes);
    const bool sizeIssue =
        std::any_of(load.issues.begin(), load.issues.end(), [](const TLoadIssue& issue) {
          // Other issues are left aside: the empty file also has a width of 0, which says nothing
          // about sizes.
          return issue.kind == TLoadIssueKind::ActorWordsNotTriple ||
                 issue.kind == TLoadIssueKind::CellCountNotExact;
        });
    EXPECT_EQ(c.exact, !sizeIssue);
  }
}

TEST(CellWords, EachWordShowsNothingASolidOrAMaskedTile) {
  struct TCase {
    uint16_t word;
    TCellImage shown;
  };
  // Words 1 to 15999 show solid tile word / 8, and 16000 to 55999 show masked tile (word - 16000)
  // / 40, both rounded down. So 15999 gives solid tile 1999 and 55999 gives masked tile 999. 0 and
  // the words from 56000 up show nothing.
  const TCase cases[] = {
      {0, {}},
      {1, {TCellKind::Solid, 0}},  // below 8: the drawing takes solid tile 0
      {7, {TCellKind::Solid, 0}},
      {8, {TCellKind::Solid, 1}},
      {15992, {TCellKind::Solid, 1999}},
      {15999, {TCellKind::Solid, 1999}},
      {16000, {TCellKind::Masked, 0}},
      {16039, {TCellKind::Masked, 0}},
      {16040, {TCellKind::Masked, 1}},
      {55960, {TCellKind::Masked, 999}},
      {55999, {TCellKind::Masked, 999}},
      {56000, {}},
      {65535, {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(DecodeCell(c.word), c.shown) << c.word;
}

TEST(CellWords, EveryTileHasAWordThatShowsIt) {
  // Starts at 1 because the word for solid tile 0 would be 0, which shows nothing. The words 1 to
  // 7 do decode to tile 0, but they are not multiples of 8 and the loader refuses them.
  for (int tile = 1; tile < kSolidTiles; ++tile) {
    ASSERT_EQ(DecodeCell(SolidCellWord(tile)), (TCellImage{TCellKind::Solid, tile})) << tile;
    ASSERT_TRUE(IsLoadableCellWord(SolidCellWord(tile)));
  }
  for (int tile = 0; tile < kMaskedTiles; ++tile) {
    ASSERT_EQ(DecodeCell(MaskedCellWord(tile)), (TCellImage{TCellKind::Masked, tile})) << tile;
    ASSERT_TRUE(IsLoadableCellWord(MaskedCellWord(tile)));
  }
  EXPECT_EQ(SolidCellWord(0), 0);
  // One tile past the last gives the first word above the masked range.
  EXPECT_EQ(MaskedCellWord(kMaskedTiles), 56000);
}

// clang-format off
TEST(WriteLevel, Bytes) {
  EXPECT_EQ(WriteLevel(0x12, 0x34, 0x0140, {{1, 2, 0x0403}, {5, 6, 7}}, {8, 0x1000}),
            (Bytes{0x12, 0x34, 0x40, 0x01, 6, 0,         // header, ActorSize 6
                   1, 0, 2, 0, 3, 4,  5, 0, 6, 0, 7, 0,  // two actors
                   8, 0, 0x00, 0x10}));                  // two cells
}
// clang-format on

TEST(WriteLevelFile, WritesTheCellWordsWithoutThePadWordsAndTheTrailingByte) {
  TLevelFile level;
  level.map.Backdrop = 1;
  level.map.Music = 2;
  level.map.MapWidth = 2;
  level.map.ActorSize = 4;  // one actor and a word left over
  level.map.Actors = {{5, 6, 7}};
  // The first three words are cells and the last four are the added zeros. The 8 is also the word
  // left over from an ActorSize of 4.
  level.map.TileMap = {8, 16, 24, 0, 0, 0, 0};
  level.trailingByte = 0xAB;
  const Bytes bytes = WriteLevelFile(level);
  // The count 4 is written as it stands, not rounded to the single record that follows, or the
  // file would not come back byte for byte.
  EXPECT_EQ(bytes, (Bytes{1, 2, 2, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 16, 0, 24, 0, 0xAB}));
  // Loaded again, the file gives the same map: the cells follow the whole records, and the
  // odd byte after them is left out.
  const TLoad load = Load(bytes);
  ASSERT_TRUE(load.map);
  EXPECT_EQ(load.map->TileMap, level.map.TileMap);
  EXPECT_EQ(load.map->Actors, level.map.Actors);
  EXPECT_EQ(load.map->ActorSize, 4);

  level.trailingByte.reset();
  // Taking four words off a list of two would go below zero, so the writer has to stop at none.
  level.map.TileMap.resize(2);  // fewer than the pad words: no cell words at all
  EXPECT_EQ(WriteLevelFile(level), (Bytes{1, 2, 2, 0, 4, 0, 5, 0, 6, 0, 7, 0}));
}

TEST(EntryReaders, ReadZerosPastTheEndAndNothingWithoutAStream) {
  EXPECT_FALSE(ReadActorStruct(nullptr));
  TMemoryStream stream(std::vector<uint8_t>{0x01, 0x02, 0x03});
  // The first word is complete, the second has its low byte alone and the third is missing
  // entirely, which gives 0x0201, 0x0003 and 0.
  const auto actor = ReadActorStruct(&stream);
  ASSERT_TRUE(actor);
  EXPECT_EQ(*actor, (TVantorActorStruct{0x0201, 0x0003, 0}));
}

}  // namespace
}  // namespace vantor
