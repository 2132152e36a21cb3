/*
 * Checks how archives are written, read, recognised and extracted. An archive is a directory of
 * 20-byte slots (12 name bytes, then offset and size as little-endian 32-bit integers) followed by
 * the file data. Tests mostly build good bytes with WriteArchive and then overwrite single slots
 * with the Put helpers, which work in place and never grow the vector. PlanExtraction is tested as
 * a decision on entries alone, while the ExtractEntriesTest fixture goes the whole way from bytes
 * to files in a scratch folder.
 */
#include "formats/archive.h"

#include <gtest/gtest.h>

#include <functional>

#include "formats/level_map.h"
#include "platform/path.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using fixtures::FileBytes;
using fixtures::FolderNames;
using fixtures::TTempFolder;
using Names = std::set<std::string>;
using Bytes = std::vector<uint8_t>;

// i * 7 alone repeats after 256 bytes; adding i / 251 shifts the values, so that period cannot
// hide a block copied from the wrong place. With seed 1, byte 251 is (1 + 1757 + 1) mod 256 = 223.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
  return bytes;
}

// Stores the low byte first and checks no range, so at + 3 must lie inside the vector. A value of
// -5 becomes FB FF FF FF.
void PutIntAt(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  for (int k = 0; k < 4; ++k)
    bytes[at + static_cast<size_t>(k)] = static_cast<uint8_t>(value >> (8 * k));
}

// Directory slot `slot`: the name bytes, the offset and the size.
void PutName(std::vector<uint8_t>& bytes, size_t slot, const std::string& name) {
  // Overwrites just as many bytes as the name has: a shorter name keeps the tail of the old one,
  // and one of more than 12 bytes would run into the slot's offset.
  std::copy(name.begin(), name.end(), bytes.begin() + static_cast<std::ptrdiff_t>(20 * slot));
}
void PutOffset(std::vector<uint8_t>& bytes, size_t slot, int32_t offset) {
  PutIntAt(bytes, 20 * slot + 12, offset);
}
void PutSize(std::vector<uint8_t>& bytes, size_t slot, int32_t size) {
  PutIntAt(bytes, 20 * slot + 16, size);
}

std::vector<TVantorFileEntry> Directory(const std::vector<uint8_t>& archive) {
  TMemoryStream stream(archive);
  return ReadArchiveDirectory(stream);
}

std::vector<std::string> EntryNames(const std::vector<TVantorFileEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.Name);
  return names;
}

// clang-format off
TEST(WriteArchive, Bytes) {
  // Three slots take 60 bytes, so the first data start at 60. Its 2 bytes put the next file at 62,
  // an offset that is stored although that file is empty.
  Bytes expected = {'A', '1', '.', 'M', 'N', 'I', 0, 0, 0, 0, 0, 0,  60, 0, 0, 0,  2, 0, 0, 0,
                    'B', 0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0,  62, 0, 0, 0,  0, 0, 0, 0};
  expected.resize(60, 0);  // the unused third slot
  expected.push_back(0xAB);
  expected.push_back(0xCD);
  EXPECT_EQ(WriteArchive({{"A1.MNI", {0xAB, 0xCD}}, {"B", {}}}, 3), expected);
  // Fewer slots than files: one slot per file; a long name is cut to 12 bytes.
  EXPECT_EQ(WriteArchive({{"LONGER-THAN-12", {1}}}, 0),
            (Bytes{'L', 'O', 'N', 'G', 'E', 'R', '-', 'T', 'H', 'A', 'N', '-',  20, 0, 0, 0,
                   1, 0, 0, 0,  1}));
  EXPECT_TRUE(WriteArchive({}, 0).empty());
}
// clang-format on

TEST(ReadFileEntry, TrimsCodes32AndBelowAtBothEndsOnly) {
  struct TCase {
    std::string nameBytes;  // 12 bytes
    std::string name;
  };
  // Strings with zeros in them carry a length of 12, because a bare literal would end at the first
  // zero. The literal is split after \x02 since a C right behind it would count as a hex digit of
  // the escape. In that row the ends lose \x01, the tab, \x1f and the zeros, while the blank and
  // \x02 between letters stay.
  const TCase cases[] = {
      {std::string("A1.MNI\0\0\0\0\0\0", 12), "A1.MNI"},
      {"  A1.MNI    ", "A1.MNI"},
      {std::string("\x01\tA B\x02"
                   "C\x1f\0\0\0\0\0",
                   12),
       std::string("A B\x02"
                   "C")},
      {std::string("\xE9T\xC9.MNI\0\0\0\0\0", 12), "\xE9T\xC9.MNI"},  // codes above 127 stay
      {std::string(12, ' '), ""},
      {"ABCDEFGHIJKL", "ABCDEFGHIJKL"},
  };
  for (const TCase& c : cases) {
    ASSERT_EQ(c.nameBytes.size(), 12u);
    std::vector<uint8_t> bytes(c.nameBytes.begin(), c.nameBytes.end());
    bytes.resize(20, 0);
    // Reading an entry checks no range, so a negative offset must come through unchanged.
    PutIntAt(bytes, 12, -5);
    PutIntAt(bytes, 16, 0x01020304);
    TMemoryStream stream(bytes);
    const auto entry = ReadFileEntry(&stream);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Name, c.name);
    EXPECT_EQ(entry->Offset, -5);
    EXPECT_EQ(entry->Size, 0x01020304);
  }
  EXPECT_FALSE(ReadFileEntry(nullptr));
}

// The data follow the directory, so the first offset divided by 20 gives the slot count: 4019 / 20
// is 200 and 3999 / 20 is 199. The count is at least 1, which is why 39, 0 and -4000 still give
// one entry.
TEST(ReadArchiveDirectory, SlotCountComesFromTheFirstOffset) {
  struct TCase {
    int32_t firstOffset;
    size_t entries;
  };
  // The archive has 200 slots and data enough that none lies past the end.
  const TCase cases[] = {{4000, 200}, {4019, 200}, {3999, 199}, {40, 2},
                         {39, 1},     {0, 1},      {-4000, 1}};
  std::vector<TArchiveFile> files = {{"A.MNI", Pattern(10, 1)}, {"B.MNI", Pattern(20, 2)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.firstOffset);
    auto bytes = WriteArchive(files, 200);
    PutOffset(bytes, 0, c.firstOffset);
    const auto entries = Directory(bytes);
    ASSERT_EQ(entries.size(), c.entries);
    EXPECT_EQ(entries[0].Offset, c.firstOffset);
    if (c.entries > 1) {
      EXPECT_EQ(entries[1].Name, "B.MNI");
    }
    // The unused slots are entries with an empty name.
    if (c.entries > 2) {
      EXPECT_EQ(entries.back().Name, "");
    }
  }
}

// A slot whose trimmed name is its own index in plain decimal ends the directory and is no entry
// itself. "  3  " in slot 3 leaves slots 0 to 2, while "03", "4" and "3." are ordinary names and
// leave 10 entries.
TEST(ReadArchiveDirectory, ASlotNamedByItsOwnNumberEndsTheDirectory) {
  struct TCase {
    std::string name;  // given to slot 3
    size_t entries;
  };
  const TCase cases[] = {{"3", 3}, {"  3  ", 3}, {"03", 10}, {"4", 10}, {"3.", 10}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = WriteArchive({{"0", {}}, {"X", {}}}, 10);
    PutName(bytes, 3, c.name);
    EXPECT_EQ(Directory(bytes).size(), c.entries);
  }
  // Slot 0 is never tested; the empty slot 2 is kept.
  auto bytes = WriteArchive({{"0", {}}, {"X", {}}}, 10);
  PutName(bytes, 3, "3");
  EXPECT_EQ(EntryNames(Directory(bytes)), (std::vector<std::string>{"0", "X", ""}));
}

TEST(ReadArchiveDirectory, StopsAtTheEndOfTheArchive) {
  // A first offset of 2^31 - 1 claims about 107 million slots.
  std::vector<uint8_t> bytes(50, 0);
  PutName(bytes, 0, "A");
  PutOffset(bytes, 0, 0x7FFFFFFF);
  PutName(bytes, 1, "B");
  PutName(bytes, 2, "PART");  // slot 2 holds 10 bytes: the rest reads as 0
  // The 50 bytes hold two and a half slots. Slot 2 starts at 40 and is read; slot 3 would start at
  // 60, past the end, so three entries remain whatever the first offset claims.
  const auto entries = Directory(bytes);
  EXPECT_EQ(EntryNames(entries), (std::vector<std::string>{"A", "B", "PART"}));
  EXPECT_EQ(entries[2].Offset, 0);

  // Shorter than one entry: the first entry reads as zeros and is the only one.
  const auto tiny = Directory({'A', 'B'});
  ASSERT_EQ(tiny.size(), 1u);
  EXPECT_EQ(tiny[0].Name, "AB");
  EXPECT_EQ(tiny[0].Offset, 0);
}

// An archive as the game writes it: 200 slots, the files back to back after them, and after
// the last entry the slot that names the entry count.
std::vector<uint8_t> GameArchive(const std::vector<TArchiveFile>& files) {
  // Needs fewer than 200 files, because the count goes into slot files.size() and slot 200 would
  // already be file data.
  auto bytes = WriteArchive(files, 200);
  PutName(bytes, files.size(), std::to_string(files.size()));
  return bytes;
}

TEST(IsPlausibleArchive, AcceptsArchivesAsTheGameAndTheDemoWriteThem) {
  const std::vector<TArchiveFile> files = {
      {"A1.MNI", Pattern(30, 1)}, {"TILES.MNI", Pattern(64, 2)}, {"EMPTY", {}}};
  std::vector<uint8_t> blankPadded = WriteArchive(files, 3);
  PutName(blankPadded, 0, "A1.MNI      ");
  // Three files put the count into slot 3, so the 0xFF bytes fill slot 4. Read as an entry, it
  // would be refused for its name.
  std::vector<uint8_t> garbageAfterCount = GameArchive(files);
  // The slots after the count slot are never read as entries.
  std::fill(garbageAfterCount.begin() + 4 * 20, garbageAfterCount.begin() + 5 * 20, 0xFF);
  // Two slots and one data byte make 41 bytes, so Z points at 41, one past the last byte. An
  // offset may do that when no data follow.
  std::vector<uint8_t> emptyAtTheEnd = WriteArchive({{"A", {1}}, {"Z", {}}}, 2);
  PutOffset(emptyAtTheEnd, 1, static_cast<int32_t>(emptyAtTheEnd.size()));
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"200 slots and the count slot", GameArchive(files)},
      {"200 slots, no count slot", WriteArchive(files, 200)},
      {"as many slots as files", WriteArchive(files, 3)},
      {"one slot", WriteArchive({{"ONLY.MNI", Pattern(5, 3)}}, 1)},
      {"a twelve-byte name", WriteArchive({{"ABCDEFGH.MNI", {1}}}, 1)},
      {"blank padding", blankPadded},
      {"printable names of any kind", WriteArchive({{"a b~{}.x", {1}}, {"!#$%", {2}}}, 2)},
      {"bytes after the count slot", garbageAfterCount},
      {"an empty file at the very end", emptyAtTheEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream stream(c.bytes);
    // Starts away from 0, so the check has to rewind before it reads and again before it returns.
    stream.Seek(7);
    EXPECT_TRUE(IsPlausibleArchive(stream));
    EXPECT_EQ(stream.Pos(), 0);
  }
}

TEST(IsPlausibleArchive, RefusesWhatNoArchiveHolds) {
  // The data start at 4000: A1.MNI takes 30 bytes and B1.MNI the 20 from 4030 to the end, so a
  // size of 21 in slot 1 is one byte too long.
  const std::vector<TArchiveFile> files = {{"A1.MNI", Pattern(30, 1)}, {"B1.MNI", Pattern(20, 2)}};
  // Each case changes one thing of the game's archive of these files.
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
  } cases[] = {
      {"first offset 0", [](auto& b) { PutOffset(b, 0, 0); }},
      {"first offset 19", [](auto& b) { PutOffset(b, 0, 19); }},
      {"first offset not a multiple of 20", [](auto& b) { PutOffset(b, 0, 4010); }},
      {"negative first offset", [](auto& b) { PutOffset(b, 0, -4000); }},
      {"first offset past the end",
       [](auto& b) { PutOffset(b, 0, static_cast<int32_t>(b.size() + 20)); }},
      {"a control byte in a name", [](auto& b) { PutName(b, 1, "B\x01.MNI"); }},
      {"a control byte before a name", [](auto& b) { PutName(b, 1, "\tB1.MNI"); }},
      {"DEL in a name", [](auto& b) { PutName(b, 0, "A\x7F.MNI"); }},
      {"a byte above 127", [](auto& b) { PutName(b, 1, "B\xE9.MNI"); }},
      {"bytes after the zero padding", [](auto& b) { b[20 + 10] = 'X'; }},
      {"data past the end", [](auto& b) { PutSize(b, 1, 21); }},
      {"data at a negative offset", [](auto& b) { PutOffset(b, 1, -1); }},
      {"a negative size", [](auto& b) { PutSize(b, 1, -1); }},
      {"data inside the directory", [](auto& b) { PutOffset(b, 1, 20); }},
      {"an empty slot pointing past the end", [](auto& b) { PutOffset(b, 150, 0x7FFFFFF0); }},
      {"a name in the last slot", [](auto& b) { PutName(b, 199, "\xFF"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // No count slot is written here, so the directory runs through all 200 slots. The cases that
    // damage slots 150 and 199 depend on that.
    std::vector<uint8_t> bytes = WriteArchive(files, 200);
    c.change(bytes);
    TMemoryStream stream(bytes);
    EXPECT_FALSE(IsPlausibleArchive(stream));
    EXPECT_EQ(stream.Pos(), 0);
  }
  // Files that are no archive: empty, shorter than a slot, a level map.
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{'A', 'B'},
        WriteLevel(0, 0, 64, {}, std::vector<uint16_t>(kLevelCellWords, 0x1234))}) {
    TMemoryStream stream(bytes);
    EXPECT_FALSE(IsPlausibleArchive(stream));
  }
}

// For an archive of 1000 bytes an offset may be 0 to 1000, the end included. The size may reach
// further, and the missing part becomes zeros up to kMaxZeroFill in total. So PAST at 1001 is
// refused even with size 0, while ATEND is written. FILL has 10 real bytes and needs exactly the
// limit; TOOMUCH needs one byte more. Names are refused for being exactly ".." but not for
// starting with it.
TEST(PlanExtraction, DecidesEachEntry) {
  using A = TEntryAction;
  const int64_t size = 1000;
  const int64_t fill = kMaxZeroFill;
  struct TCase {
    TVantorFileEntry entry;
    A action;
  };
  const TCase cases[] = {
      {{"A1.MNI", 100, 900}, A::Write},
      {{"", 100, 10}, A::SkipEmptyName},
      {{"../x", 100, 10}, A::SkipUnsafeName},
      {{"/etc/x", 100, 10}, A::SkipUnsafeName},
      {{"a\\b", 100, 10}, A::SkipUnsafeName},
      {{"c:x", 100, 10}, A::SkipUnsafeName},
      {{"..", 100, 10}, A::SkipUnsafeName},
      {{".", 100, 10}, A::SkipUnsafeName},
      {{"A\x01"
        "B",
        100, 10},
       A::SkipUnsafeName},
      {{"A\x7F", 100, 10}, A::SkipUnsafeName},
      {{"..A", 100, 10}, A::Write},
      {{"NEG", -1, 10}, A::SkipOffset},
      {{"PAST", 1001, 0}, A::SkipOffset},
      {{"ATEND", 1000, 5}, A::Write},  // all of it zeros
      {{"NOSIZE", 1000, -3}, A::Write},
      {{"FILL", 990, static_cast<int32_t>(10 + fill)}, A::Write},
      {{"TOOMUCH", 990, static_cast<int32_t>(11 + fill)}, A::SkipFill},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.entry.Name);
    EXPECT_EQ(PlanExtraction({c.entry}, size), std::vector<A>{c.action});
  }
  // The zero bytes of one extraction are counted together.
  const int32_t half = static_cast<int32_t>(fill / 2);
  EXPECT_EQ(
      PlanExtraction({{"A", 1000, half}, {"B", 1000, half}, {"C", 1000, 1}, {"D", 0, 1000}}, size),
      (std::vector<A>{A::Write, A::Write, A::SkipFill, A::Write}));
}

TEST(ExtractFailureText, CountsAndNamesTheFirst) {
  EXPECT_EQ(ExtractFailureText({3, 0, ""}), "");
  EXPECT_EQ(ExtractFailureText({0, 1, "A1.MNI"}), "1 file could not be written: A1.MNI");
  EXPECT_EQ(ExtractFailureText({5, 2, "A1.MNI"}),
            "2 files could not be written, the first: A1.MNI");
}

// The target is a subfolder of the scratch folder, so a test can also look beside it for files
// that landed outside. gtest makes a new fixture object for each test.
class ExtractEntriesTest : public ::testing::Test {
 protected:
  // Extracts `archive` into the folder "out" of a scratch folder.
  TExtractResult Extract(const std::vector<uint8_t>& archive) {
    TMemoryStream stream(archive);
    // Reading the directory moves the stream, so ExtractEntries has to seek to the data of an
    // entry by itself.
    return ExtractEntries(stream, ReadArchiveDirectory(stream), out_);
  }
  std::vector<uint8_t> Out(const std::string& name) const { return FileBytes(out_ + "/" + name); }

  // ExtractEntries does not create its target, so the folder must exist before the test body runs.
  // A failure here makes gtest skip the body.
  void SetUp() override { ASSERT_TRUE(CreateDir(out_)); }

  TTempFolder temp_;
  // Must stay declared after temp_, because its initialiser uses temp_ and members are initialised
  // in declaration order.
  std::string out_ = temp_.File("out");
};

TEST_F(ExtractEntriesTest, WritesEveryFileUnderItsName) {
  const auto a = Pattern(300, 1);
  const auto b = Pattern(3 * 1024 * 1024 + 17, 2);  // more than one copy block
  const auto result = Extract(WriteArchive({{"A1.MNI", a}, {"EMPTY", {}}, {"B.VOL", b}}, 6));
  EXPECT_EQ(result.written, 3);
  EXPECT_EQ(result.failed, 0);
  EXPECT_EQ(FolderNames(out_), (Names{"A1.MNI", "EMPTY", "B.VOL"}));
  EXPECT_EQ(Out("A1.MNI"), a);
  EXPECT_TRUE(Out("EMPTY").empty());
  EXPECT_EQ(Out("B.VOL"), b);
}

TEST_F(ExtractEntriesTest, ExtractsFromAFileStream) {
  const auto data = Pattern(2 * 1024 * 1024 + 5, 9);
  const std::string path = temp_.Write("GAME.STN", WriteArchive({{"BIG", data}, {"S", {7}}}, 2));
  auto stream = OpenRead(path);
  ASSERT_TRUE(stream);
  const auto result = ExtractEntries(*stream, ReadArchiveDirectory(*stream), out_);
  EXPECT_EQ(result.written, 2);
  EXPECT_EQ(Out("BIG"), data);
  EXPECT_EQ(Out("S"), std::vector<uint8_t>{7});
}

TEST_F(ExtractEntriesTest, UnsafeNamesWriteNothingAnywhere) {
  const std::vector<std::string> unsafe = {"../x",
                                           "/etc/x",
                                           "a\\b",
                                           "c:x",
                                           "..",
                                           "A\x01"
                                           "B"};
  std::vector<TArchiveFile> files;
  for (const auto& name : unsafe) files.push_back({name, {1, 2, 3}});
  files.push_back({"SAFE", {4}});
  const auto result = Extract(WriteArchive(files, 8));
  EXPECT_EQ(result.written, 1);
  EXPECT_EQ(result.failed, 6);
  EXPECT_EQ(result.firstFailure, "../x");
  EXPECT_EQ(FolderNames(out_), Names{"SAFE"});
  // "../x" would land next to "out", so the scratch folder itself is checked too.
  EXPECT_EQ(FolderNames(temp_.Path()), Names{"out"});
}

TEST_F(ExtractEntriesTest, DataPastTheEndAreWrittenAsZeros) {
  // Three slots and five data bytes make 65 bytes. B starts at 62, so a size of 7 reaches 69, four
  // past the end; C starts at 65 and consists of zeros alone.
  auto bytes = WriteArchive({{"A", {1, 2}}, {"B", {3, 4, 5}}, {"C", {}}}, 3);
  PutSize(bytes, 1, 7);                                     // 3 bytes exist, 4 do not
  PutOffset(bytes, 2, static_cast<int32_t>(bytes.size()));  // at the very end
  PutSize(bytes, 2, 2);
  const auto result = Extract(bytes);
  EXPECT_EQ(result.failed, 0);
  EXPECT_EQ(Out("A"), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(Out("B"), (std::vector<uint8_t>{3, 4, 5, 0, 0, 0, 0}));
  EXPECT_EQ(Out("C"), (std::vector<uint8_t>{0, 0}));
}

TEST_F(ExtractEntriesTest, OffsetsOutsideTheArchiveAreSkippedAndReported) {
  // Four slots and four data bytes make 84 bytes, so PAST gets offset 85. B, which comes last,
  // shows that a refused entry does not stop the extraction.
  auto bytes = WriteArchive({{"A", {1}}, {"NEG", {2}}, {"PAST", {3}}, {"B", {4}}}, 4);
  PutOffset(bytes, 1, -1);
  PutOffset(bytes, 2, static_cast<int32_t>(bytes.size()) + 1);
  const auto result = Extract(bytes);
  EXPECT_EQ(result.written, 2);
  EXPECT_EQ(result.failed, 2);
  EXPECT_EQ(result.firstFailure, "NEG");
  EXPECT_EQ(FolderNames(out_), (Names{"A", "B"}));
}

TEST_F(ExtractEntriesTest, AZeroFillOfMoreThan64MiBIsRefused) {
  // A 40-byte archive asking for 2 GiB.
  std::vector<uint8_t> bytes(40, 0);
  PutName(bytes, 0, "HUGE");
  PutOffset(bytes, 0, 40);
  PutSize(bytes, 0, 0x7FFFFFFF);
  PutName(bytes, 1, "SMALL");
  PutOffset(bytes, 1, 40);
  PutSize(bytes, 1, 3);
  // The zeros of the refused entry are not counted, so SMALL still fits within the limit.
  const auto result = Extract(bytes);
  EXPECT_EQ(result.written, 1);
  EXPECT_EQ(result.failed, 1);
  EXPECT_EQ(result.firstFailure, "HUGE");
  EXPECT_EQ(FolderNames(out_), Names{"SMALL"});
  EXPECT_EQ(Out("SMALL"), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(ExtractEntriesTest, ALaterEntryOfTheSameNameWins) {
  // Both entries count as written though one file remains. It holds 9 alone, not 9, 2, 3: the
  // later write replaces the whole content.
  const auto result = Extract(WriteArchive({{"A", {1, 2, 3}}, {"A", {9}}}, 2));
  EXPECT_EQ(result.written, 2);
  EXPECT_EQ(Out("A"), std::vector<uint8_t>{9});
}

TEST_F(ExtractEntriesTest, EmptySlotsAreNoFailure) {
  const auto result = Extract(WriteArchive({{"A", {1}}}, 200));
  EXPECT_EQ(result.written, 1);
  EXPECT_EQ(result.failed, 0);
}

TEST_F(ExtractEntriesTest, FilesThatCannotBeCreatedAreCounted) {
  TMemoryStream stream(WriteArchive({{"A", {1}}, {"B", {2}}, {"", {}}}, 3));
  // The folder "missing" does not exist, so A and B fail. The third slot has an empty name and
  // stays out of the count even here.
  const auto result = ExtractEntries(stream, ReadArchiveDirectory(stream), out_ + "/missing");
  EXPECT_EQ(result.written, 0);
  EXPECT_EQ(result.failed, 2);
  EXPECT_EQ(result.firstFailure, "A");
}

}  // namespace
}  // namespace vantor
