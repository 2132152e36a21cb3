/*
 * Runs the archive editing functions on small archives in temporary folders and compares the whole
 * resulting file with one built by GameArchive. Successful edits and refusals are tables of cases:
 * each case holds the starting bytes and a function that runs one edit, and a shared loop writes
 * the archive, runs the edit and checks the bytes and the folder's names. A returned problem that
 * converts to true is a refusal and carries a path and a text. Two further tests cover rebuilding
 * an archive from its own extracted files, and refused creation, which must leave no file behind.
 */
#include "formats/archive_edit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/archive.h"
#include "support/failing_writes.h"
#include "support/game_archive.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;
using fixtures::FileBytes;
using fixtures::Filler;
using fixtures::FolderNames;
using fixtures::GameArchive;
using fixtures::TFailingWrites;
using fixtures::TGameEntry;
using fixtures::TTempFolder;

// The four contents differ in length, so replacing one with another shifts the data behind it.
// With the default 200 slots of 20 bytes, data begin at 4000: kA takes 7 bytes, so a kB after it
// starts at 4007 and the file ends at 4010. The refusal texts further down rely on these numbers.
const Bytes kA = Filler(7, 1);
const Bytes kB = Filler(3, 2);
const Bytes kC = Filler(12, 3);
const Bytes kLong = Filler(40, 4);

// One command on the archive "GAME.STN" of `temp`, with input files written into "in/".
using TEdit = std::function<TArchiveProblem(const TTempFolder& temp, const std::string& archive)>;

// The input file `name` in the folder "in" of `temp`, made if needed.
std::string Input(const TTempFolder& temp, const std::string& name, const Bytes& bytes) {
  // The name may itself hold a folder: "x/c.mni" becomes "in/x/c.mni", and cutting at the last
  // slash makes "in/x" first. Two inputs can so share a file name and still be different files.
  const std::string path = "in/" + name;
  temp.Folder(path.substr(0, path.rfind('/')));
  return temp.Write(path, bytes);
}

// Each case compares complete files, so directory, count slot, offsets and data must all match. In
// the GameArchive calls the number is the slot count, 200 when left out, and false leaves out the
// count slot.
TEST(ArchiveEdit, EveryWrittenArchiveHasTheGamesLayoutAndKeepsItsSlotCount) {
  struct TCase {
    const char* what;
    // Empty means that no archive exists before the edit, as in the first creation case.
    Bytes before;
    TEdit edit;
    Bytes after;
  };
  const TCase cases[] = {
      {"200 slots and a count slot: a longer entry in the middle moves the data after it",
       GameArchive({{"A.MNI", kA}, {"B.MNI", kB}, {"C.MNI", kC}}),
       [](const TTempFolder& t, const std::string& a) {
         // The lower-case input name finds B.MNI, so the entry is replaced in its slot rather than
         // added. Its data grow from 3 to 40 bytes, which moves C.MNI's offset from 4010 to 4047.
         return PutFilesIntoArchive(a, {Input(t, "b.mni", kLong)});
       },
       GameArchive({{"A.MNI", kA}, {"B.MNI", kLong}, {"C.MNI", kC}})},
      {"a new name is appended after the last entry", GameArchive({{"A.MNI", kA}, {"B.MNI", kB}}),
       [](const TTempFolder& t, const std::string& a) {
         // The new file is given first, yet A.MNI stays in slot 0 and C.MNI goes behind B.MNI: the
         // order of the arguments does not reorder existing entries.
         return PutFilesIntoArchive(a, {Input(t, "C.MNI", kC), Input(t, "A.MNI", kLong)});
       },
       GameArchive({{"A.MNI", kLong}, {"B.MNI", kB}, {"C.MNI", kC}})},
      {"few slots and no count slot: it gets one where there is room",
       GameArchive({{"A.MNI", kA}, {"B.MNI", kB}}, 4, false),
       [](const TTempFolder& t, const std::string& a) {
         // Three entries and the count slot need 4 slots, which is what this archive has.
         return PutFilesIntoArchive(a, {Input(t, "C.MNI", kC)});
       },
       GameArchive({{"A.MNI", kA}, {"B.MNI", kB}, {"C.MNI", kC}}, 4)},
      {"few slots: the entries and the count slot fill them exactly",
       GameArchive({{"A.MNI", kA}}, 3, false),
       [](const TTempFolder& t, const std::string& a) {
         // The tightest fit that is still accepted: 2 entries and the count slot in 3 slots. One
         // more entry gives the "is full (3 slots)" refusal tested below.
         return PutFilesIntoArchive(a, {Input(t, "B.MNI", kB)});
       },
       GameArchive({{"A.MNI", kA}, {"B.MNI", kB}}, 3)},
      {"a count slot: removing entries counts again",
       GameArchive({{"A.MNI", kA}, {"B.MNI", kB}, {"C.MNI", kC}}, 5),
       [](const TTempFolder&, const std::string& a) {
         // Names are matched without regard to case and need not follow the directory's order. The
         // slot count stays 5 although one entry is left.
         return RemoveArchiveEntries(a, {"b.mni", "A.MNI"});
       },
       GameArchive({{"C.MNI", kC}}, 5)},
      {"zero slots between entries are closed up",
       GameArchive({{"A.MNI", kA}, {"", {}}, {"", {}}, {"B.MNI", kB}}, 6, false),
       [](const TTempFolder&, const std::string& a) {
         // A rename rewrites the whole directory: the two zero slots go, B.MNI's entry moves from
         // slot 3 to slot 1, a count slot is added, and the new name is stored in upper case.
         return RenameArchiveEntry(a, "b.mni", "z.mni");
       },
       GameArchive({{"A.MNI", kA}, {"Z.MNI", kB}}, 6)},
      {"a renamed entry keeps its slot and its data", GameArchive({{"A.MNI", kA}, {"B.MNI", kB}}),
       [](const TTempFolder&, const std::string& a) {
         return RenameArchiveEntry(a, "A.MNI", "A12.MNI");
       },
       GameArchive({{"A12.MNI", kA}, {"B.MNI", kB}})},
      {"a replaced entry keeps the name the archive spells", GameArchive({{"a.mni", kA}}, 3),
       [](const TTempFolder& t, const std::string& a) {
         // Replacing changes the data only. Taking the spelling from the input would turn a.mni
         // into A.MNI and fail the comparison.
         return PutFilesIntoArchive(a, {Input(t, "A.MNI", kB)});
       },
       GameArchive({{"a.mni", kB}}, 3)},
      {"a new archive has 200 slots, its entries named in upper case in the order given",
       {},
       [](const TTempFolder& t, const std::string& a) {
         // The entries follow the argument order and are not sorted, so A.MNI comes last.
         return CreateArchiveFromFiles(
             a, {Input(t, "b.mni", kB), Input(t, "Tiles.Mni", kC), Input(t, "A.MNI", kA)});
       },
       GameArchive({{"B.MNI", kB}, {"TILES.MNI", kC}, {"A.MNI", kA}})},
      {"a new archive replaces an old file of its name", Filler(100, 9),
       [](const TTempFolder& t, const std::string& a) {
         // The old file is 100 bytes of filler, not an archive; creation replaces it whole.
         return CreateArchiveFromFiles(a, {Input(t, "A.MNI", kA)});
       },
       GameArchive({{"A.MNI", kA}})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder temp;
    const std::string archive = temp.File("GAME.STN");
    // Creation cases start without the file, so they also show that none is needed.
    if (!c.before.empty()) temp.Write("GAME.STN", c.before);
    const TArchiveProblem problem = c.edit(temp, archive);
    EXPECT_FALSE(problem) << problem.path << ": " << problem.text;
    EXPECT_EQ(FileBytes(archive), c.after);
    // No temporary file is left beside it.
    std::set<std::string> left = FolderNames(temp.Path());
    // The inputs live in "in", so that name is expected. FolderNames lists only the top level,
    // where a leftover temporary file would show up.
    left.erase("in");
    EXPECT_EQ(left, (std::set<std::string>{"GAME.STN"}));
  }
}

// Extracting and creating must be inverse to each other, down to the last byte, for an archive
// with the default layout.
TEST(ArchiveEdit, TheExtractedFilesOfAGameArchiveRebuildItAndAnUnchangedPutChangesNoByte) {
  TTempFolder temp;
  std::vector<TGameEntry> entries;
  entries.reserve(13);
  // Sizes run from 100 to 507 bytes in steps of 37 and the filler differs by entry, so swapped or
  // shifted data cannot go unnoticed.
  for (int k = 0; k < 12; ++k) {
    entries.push_back({"F" + std::to_string(k) + ".MNI", Filler(100 + 37 * k, uint8_t(k))});
  }
  // An entry without data must survive too: it is extracted as a file, counted among the 13 and
  // put back as an entry.
  entries.push_back({"EMPTY.MNI", {}});
  const Bytes original = GameArchive(entries);
  const std::string archive = temp.Write("GAME.VOL", original);

  TMemoryStream stream(original);
  const std::vector<TVantorFileEntry> directory = ReadArchiveDirectory(stream);
  ASSERT_EQ(ExtractEntries(stream, directory, temp.Folder("files")).written, 13);
  std::vector<std::string> files;
  files.reserve(directory.size());
  // The paths are collected in directory order, because creation keeps the order it is given;
  // another order would give different bytes.
  for (const TVantorFileEntry& entry : directory) files.push_back(temp.File("files/" + entry.Name));

  ASSERT_FALSE(CreateArchiveFromFiles(temp.File("NEW.VOL"), files));
  EXPECT_EQ(FileBytes(temp.File("NEW.VOL")), original);

  // F5 is named before F0 on purpose: both are replaced in their own slots, so even the reversed
  // order leaves the file identical.
  ASSERT_FALSE(
      PutFilesIntoArchive(archive, {temp.File("files/F5.MNI"), temp.File("files/F0.MNI")}));
  EXPECT_EQ(FileBytes(archive), original);
}

// An edit is all or nothing. Where one of several names or inputs is bad, the good ones must not
// take effect either.
TEST(ArchiveEdit, EveryRefusalLeavesTheArchiveByteForByteAndNoTemporaryFile) {
  struct TCase {
    const char* what;
    Bytes before;
    TEdit edit;
    std::string path;  // relative to the folder; the one the refusal names
    std::string text;
  };
  const Bytes game = GameArchive({{"A.MNI", kA}, {"B.MNI", kB}});
  Bytes outside = game;
  // Each directory entry takes 20 bytes, with the offset at byte 12 and the size at byte 16, so 20
  // + 16 is the size in slot 1. 4007 + 200 = 4207 is beyond the 4010 bytes of the file.
  outside[20 + 16] = 200;  // B.MNI's size runs past the end
  Bytes intoDirectory = game;
  // The offset 4007 is 0x0FA7, stored low byte first, so both low bytes must change to make it 4.
  intoDirectory[20 + 12] = 4;  // B.MNI's data at offset 4
  intoDirectory[20 + 13] = 0;
  // The limit of 100 is far below the 4022 bytes the archive would have with C.MNI added, so the
  // write fails partway.
  const TFailingWrites fullDisk(100);
  // A limit of 2 to the 40th is never reached here, so the data are written and the failure comes
  // only at the renaming step. Both objects are captured by reference and must outlive the cases.
  const TFailingWrites failedRename(int64_t{1} << 40, false, true);
  const TCase cases[] = {
      {"a name longer than 12 bytes", game,
       [](const TTempFolder& t, const std::string& a) {
         // Nine letters, the dot and three more make 13 bytes, one too many for the name field.
         return PutFilesIntoArchive(a, {Input(t, "ABCDEFGHI.MNI", kA)});
       },
       "in/ABCDEFGHI.MNI",
       "cannot be an archive entry: its name \"ABCDEFGHI.MNI\" is longer than 12 bytes"},
      {"a name that is not printable ASCII", game,
       [](const TTempFolder& t, const std::string& a) {
         return PutFilesIntoArchive(a, {Input(t, "A\x7F.MNI", kA)});
       },
       "in/A\x7F.MNI",
       "cannot be an archive entry: its name \"A\\x7F.MNI\" holds a byte that is not printable "
       "ASCII"},
      {"a new name holding a separator", game,
       [](const TTempFolder&, const std::string& a) {
         return RenameArchiveEntry(a, "A.MNI", "A:B");
       },
       "GAME.STN", "\"A:B\" cannot be an entry name: it holds /, \\ or :"},
      {"a new name of dots only", game,
       [](const TTempFolder&, const std::string& a) {
         return RenameArchiveEntry(a, "A.MNI", "..");
       },
       "GAME.STN", "\"..\" cannot be an entry name: it is made of dots only"},
      {"an empty new name", game,
       [](const TTempFolder&, const std::string& a) { return RenameArchiveEntry(a, "A.MNI", ""); },
       "GAME.STN", "\"\" cannot be an entry name: it is empty"},
      {"a name that would end the directory", game,
       [](const TTempFolder&, const std::string& a) { return RenameArchiveEntry(a, "B.MNI", "1"); },
       "GAME.STN", "slot 1 would end the directory: an entry there may not be named 1"},
      {"two inputs of one name", game,
       [](const TTempFolder& t, const std::string& a) {
         // The names differ in case and folder but give the same entry name. The refusal is
         // reported on the second input and mentions the first.
         return PutFilesIntoArchive(a, {Input(t, "C.MNI", kC), Input(t, "x/c.mni", kA)});
       },
       "in/x/c.mni",
       "has the entry name \"C.MNI\", as " + std::string("@/in/C.MNI") +
           " has: each name may be given once"},
      {"a name removed twice", game,
       [](const TTempFolder&, const std::string& a) {
         return RemoveArchiveEntries(a, {"A.MNI", "a.mni"});
       },
       "GAME.STN", "the name \"a.mni\" is given twice"},
      {"a missing input", game,
       [](const TTempFolder& t, const std::string& a) {
         // C.MNI exists and could be added, but the missing second input stops the whole edit.
         return PutFilesIntoArchive(a, {Input(t, "C.MNI", kC), t.File("in/NONE.MNI")});
       },
       "in/NONE.MNI", "no such file"},
      {"a missing entry to remove", game,
       [](const TTempFolder&, const std::string& a) {
         return RemoveArchiveEntries(a, {"A.MNI", "C.MNI"});
       },
       "GAME.STN", "holds no entry \"C.MNI\""},
      {"a missing entry to rename", game,
       [](const TTempFolder&, const std::string& a) {
         return RenameArchiveEntry(a, "C.MNI", "D.MNI");
       },
       "GAME.STN", "holds no entry \"C.MNI\""},
      {"a new name another entry has", game,
       [](const TTempFolder&, const std::string& a) {
         return RenameArchiveEntry(a, "A.MNI", "b.mni");
       },
       "GAME.STN", "already holds an entry \"B.MNI\""},
      {"the last entry removed", GameArchive({{"A.MNI", kA}}, 4),
       [](const TTempFolder&, const std::string& a) { return RemoveArchiveEntries(a, {"A.MNI"}); },
       "GAME.STN", "would hold no entry, and an archive keeps at least one"},
      {"a full directory", GameArchive({{"A.MNI", kA}, {"B.MNI", kB}}, 3),
       [](const TTempFolder& t, const std::string& a) {
         return PutFilesIntoArchive(a, {Input(t, "C.MNI", kC)});
       },
       "GAME.STN", "is full (3 slots)"},
      {"a full directory without a count slot, even for an unchanged file",
       GameArchive({{"A.MNI", kA}, {"B.MNI", kB}}, 2, false),
       [](const TTempFolder& t, const std::string& a) {
         // Writing always needs room for a count slot: 2 entries and that slot make 3, but there
         // are 2. Even identical content is therefore refused.
         return PutFilesIntoArchive(a, {Input(t, "A.MNI", kA)});
       },
       "GAME.STN", "is full (2 slots)"},
      {"an entry whose data lie past the end", outside,
       [](const TTempFolder& t, const std::string& a) {
         // The edit touches A.MNI only, yet B.MNI's bad size refuses it: rewriting the archive has
         // to carry over the other entries' data as well.
         return PutFilesIntoArchive(a, {Input(t, "A.MNI", kA)});
       },
       "GAME.STN",
       "the data of entry \"B.MNI\" (200 bytes at offset 4007) lie outside the archive of 4010 "
       "bytes"},
      {"an entry whose data lie in the directory", intoDirectory,
       [](const TTempFolder&, const std::string& a) {
         return RenameArchiveEntry(a, "A.MNI", "C.MNI");
       },
       "GAME.STN", "the data of entry \"B.MNI\" (3 bytes at offset 4) lie inside its directory"},
      {"a file that is not an archive", Filler(50, 1),
       [](const TTempFolder&, const std::string& a) { return RemoveArchiveEntries(a, {"A.MNI"}); },
       "GAME.STN", "is not an archive"},
      {"the archive given as its own input", game,
       [](const TTempFolder&, const std::string& a) { return PutFilesIntoArchive(a, {a}); },
       "GAME.STN", "is the archive being written; nothing was written"},
      {"a disk that fills", game,
       [&fullDisk](const TTempFolder& t, const std::string& a) {
         return PutFilesIntoArchive(a, {Input(t, "C.MNI", kC)}, fullDisk);
       },
       "GAME.STN", "cannot be written: no space left on device"},
      {"a folder that takes no new name", game,
       [&failedRename](const TTempFolder& t, const std::string& a) {
         return PutFilesIntoArchive(a, {Input(t, "C.MNI", kC)}, failedRename);
       },
       "GAME.STN", "cannot be written: input/output error"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder temp;
    const std::string archive = temp.Write("GAME.STN", c.before);
    // Made before the names are listed. Otherwise an edit that writes its inputs would add "in"
    // and the comparison at the end would fail.
    temp.Folder("in");
    const std::set<std::string> names = FolderNames(temp.Path());
    const TArchiveProblem problem = c.edit(temp, archive);
    EXPECT_EQ(problem.path, temp.File(c.path));
    std::string text = c.text;
    // The case table is built before the temporary folder exists, so "@" stands for its path in
    // the expected text and is filled in here.
    if (const size_t at = text.find('@'); at != std::string::npos) {
      text.replace(at, 1, temp.Path());
    }
    EXPECT_EQ(problem.text, text);
    EXPECT_EQ(FileBytes(archive), c.before);
    EXPECT_EQ(FolderNames(temp.Path()), names);
  }
}

// With no earlier archive to preserve, a refusal must leave neither the target nor a temporary
// file.
TEST(ArchiveEdit, ACreateThatIsRefusedLeavesNoArchive) {
  TTempFolder temp;
  // Both files are called A.MNI in different folders. The entry name comes from the last part of
  // the path, so together they clash.
  const std::string a = Input(temp, "A.MNI", kA);
  const std::string b = Input(temp, "x/A.MNI", kB);
  EXPECT_TRUE(CreateArchiveFromFiles(temp.File("NEW.STN"), {a, b}));
  EXPECT_TRUE(CreateArchiveFromFiles(temp.File("NEW.STN"), {a, temp.File("none")}));
  EXPECT_EQ(FolderNames(temp.Path()), (std::set<std::string>{"in"}));

  // One file more than the slots hold with the count slot.
  std::vector<std::string> many;
  many.reserve(kGameArchiveSlots);
  // The 200 files F0 to F199 have distinct names, so only their number can cause the refusal.
  for (int k = 0; k < kGameArchiveSlots; ++k) {
    many.push_back(Input(temp, "F" + std::to_string(k), {uint8_t(k)}));
  }
  const TArchiveProblem full = CreateArchiveFromFiles(temp.File("NEW.STN"), many);
  EXPECT_EQ(full.text, "is full (200 slots)");
  EXPECT_EQ(FolderNames(temp.Path()), (std::set<std::string>{"in"}));
  // 199 entries and the count slot fill the 200 slots exactly, which shows that the limit is not
  // one too low.
  many.pop_back();
  EXPECT_FALSE(CreateArchiveFromFiles(temp.File("NEW.STN"), many));
}

}  // namespace
}  // namespace vantor
