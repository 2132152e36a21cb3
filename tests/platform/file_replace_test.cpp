/*
 * Runs file replacement on real files in temporary folders: what may be replaced, what is refused
 * and in which words, and what remains after a failure. New bytes go to a temporary file beside
 * the target and are renamed over it at the end, so until then the old file is whole. A stream
 * takes that last step on Commit and a batch, for several files, on PublishAll; giving either up
 * earlier removes its temporaries. The tests therefore look at the old bytes and at the names left
 * in the folder, not only at the returned result.
 */
#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/path.h"
#include "support/failing_writes.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using fixtures::FileBytes;
using fixtures::FolderNames;
using fixtures::TFailingWrites;
using fixtures::TTempFolder;
using Bytes = std::vector<uint8_t>;

const Bytes kOld = {'o', 'l', 'd'};
const Bytes kNew = {'n', 'e', 'w', '!'};

// Uses lstat, so a symbolic link reports itself and not its target. A result of 0 means that
// nothing could be found at the path.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// The entries of `folder` that are left-over temporary files (".NAME.XXXXXX").
std::set<std::string> Temporaries(const std::string& folder) {
  std::set<std::string> names;
  for (const std::string& name : FolderNames(folder)) {
    if (!name.empty() && name[0] == '.') names.insert(name);
  }
  return names;
}

// The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
// 022 the result is 0644, with 077 it is 0600.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0644 & ~mask;
}

TEST(FileReplacement, WhatIsInTheWayDecidesBetweenReplacingAndRefusing) {
  enum class TAfter { NewFile, Unchanged };
  struct TCase {
    std::string name;
    // Makes what is at `path` before the write (`victim` is a file outside the folder); an
    // empty reason means the case can run here.
    std::function<std::string(const std::string& path, const std::string& victim)> setUp;
    bool replaced;
    mode_t mode;        // of the new file; 0 for a refusal
    int error;          // errno of a refusal
    std::string words;  // FileWriteProblem's words for a refusal
  };
  // Gives a set-up that writes the old bytes and then sets the mode with chmod, because the umask
  // would cut down a mode given at creation.
  const auto file = [](mode_t mode) {
    return [mode](const std::string& path, const std::string&) {
      EXPECT_TRUE(WriteWholeFile(path, kOld));
      EXPECT_EQ(::chmod(path.c_str(), mode), 0);
      return std::string();
    };
  };
  // The write-protected row has two wordings because the superuser may write whatever the mode
  // bits say: for that user the system denies nothing, and the refusal rests on the mode alone.
  const std::vector<TCase> cases = {
      {"nothing", [](const std::string&, const std::string&) { return std::string(); }, true,
       NewFileMode(), 0, ""},
      // The mode of the file replaced is kept: a private file stays private.
      {"private file", file(0600), true, 0600, 0, ""},
      {"executable", file(0755), true, 0755, 0, ""},
      // Even where the folder would allow the rename.
      {"write-protected file", file(0444), false, 0, EACCES,
       ::geteuid() == 0 ? "cannot be written: it is write-protected"
                        : "cannot be written: permission denied"},
      // The link itself is replaced; its target is never written.
      {"link to a file",
       [](const std::string& path, const std::string& victim) {
         EXPECT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
         return std::string();
       },
       true, NewFileMode(), 0, ""},
      {"dangling link",
       [](const std::string& path, const std::string&) {
         EXPECT_EQ(::symlink("nowhere/at/all", path.c_str()), 0);
         return std::string();
       },
       true, NewFileMode(), 0, ""},
      {"folder",
       [](const std::string& path, const std::string&) {
         EXPECT_TRUE(CreateDir(path));
         return std::string();
       },
       false, 0, EISDIR, "is a folder, not a file"},
      {"named pipe",
       [](const std::string& path, const std::string&) {
         EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
         return std::string();
       },
       false, 0, EINVAL, "is a named pipe, not a regular file, and is left as it is"},
      {"device",
       [](const std::string& path, const std::string&) {
         if (::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) != 0) {
           return std::string("mknod needs the superuser");
         }
         return std::string();
       },
       false, 0, EINVAL, "is a device, not a regular file, and is left as it is"},
      {"socket",
       [](const std::string& path, const std::string&) {
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (path.size() >= sizeof address.sun_path) return std::string("path too long");
         // The address was zeroed and the path is shorter than sun_path, so the copied name still
         // ends in a zero byte.
         path.copy(address.sun_path, path.size());
         // Binding creates the entry at `path`. It stays there after the socket is closed, so the
         // replacement still finds it in the way.
         const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         ::close(s);
         return bound ? std::string() : std::string("cannot bind a socket");
       },
       false, 0, EINVAL, "is not a regular file, and is left as it is"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TTempFolder temp;
    const std::string folder = temp.Folder("out");
    const std::string victim = temp.Write("victim", kOld);
    const std::string path = folder + "/target";
    // Skips this row alone; GTEST_SKIP would return from the test and drop the rows that follow.
    if (const std::string why = c.setUp(path, victim); !why.empty()) {
      std::printf("[ SKIPPED  ] row '%s': %s\n", c.name.c_str(), why.c_str());
      continue;
    }
    // Holds the file type as well as the permission bits, so the check after a refusal also shows
    // that a pipe is still a pipe and a folder still a folder.
    const mode_t before = ModeOf(path);
    errno = 0;
    const bool ok = ReplaceFile(path, kNew);
    EXPECT_EQ(ok, c.replaced);
    if (c.replaced) {
      EXPECT_TRUE(S_ISREG(ModeOf(path)));
      // 07777 masks off the file type and leaves the permission bits, with setuid, setgid and
      // sticky.
      EXPECT_EQ(ModeOf(path) & 07777, c.mode);
      EXPECT_EQ(FileBytes(path), kNew);
    } else {
      EXPECT_EQ(errno, c.error);
      EXPECT_EQ(ModeOf(path), before);
      EXPECT_EQ(FileWriteProblem(path), c.words);
      // Only a regular file has old bytes to compare; opening a named pipe to read it would block
      // for want of a writer.
      if (S_ISREG(before)) {
        EXPECT_EQ(FileBytes(path), kOld);
      }
    }
    // Matters most for the link row: a write that followed the link would have changed the victim.
    EXPECT_EQ(FileBytes(victim), kOld);
    EXPECT_TRUE(Temporaries(folder).empty());
  }
}

TEST(FileReplacement, AMissingFolderIsNamedInPlainWords) {
  const TTempFolder temp;
  const std::string path = temp.File("work/A2/solid.png");
  EXPECT_FALSE(ReplaceFile(path, kNew));
  EXPECT_EQ(FileWriteProblem(path),
            "cannot be written: the folder " + temp.File("work/A2") + " does not exist");
  // The path ends in a slash, so it names no file, and its folder does not exist either.
  EXPECT_FALSE(ReplaceFile(temp.File("missing/"), kNew));
}

TEST(FileReplacement, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  struct TCase {
    std::string name;
    // The first argument is how many bytes get through before the disk counts as full; the next
    // two make the flush and the rename fail. 1 << 30 is far above the 300000 bytes written, so in
    // those rows the space does not run out first.
    TFailingWrites calls;
    int error;
  };
  const Bytes big(300000, 7);  // larger than the replacement's buffer
  const std::vector<TCase> cases = {
      {"the disk is full at once", TFailingWrites(0), ENOSPC},
      {"the disk fills part-way", TFailingWrites(100000), ENOSPC},
      {"the flush to the disk fails", TFailingWrites(1 << 30, true), EIO},
      {"the rename fails", TFailingWrites(1 << 30, false, true), EIO},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TTempFolder temp;
    const std::string path = temp.Write("ACTORS.MNI", kOld);
    // Differs from the 0644 that a new file gets under the common mask of 022, so a file made
    // afresh in place of the old one would show.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    errno = 0;
    EXPECT_FALSE(ReplaceFile(path, big, c.calls));
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(FileBytes(path), kOld);
    EXPECT_EQ(ModeOf(path) & 07777, 0640u);
    // Compares the whole folder, so a leftover under any name is caught, not only one that starts
    // with a dot.
    EXPECT_EQ(FolderNames(temp.Path()), std::set<std::string>{"ACTORS.MNI"});
    if (c.error == ENOSPC) {
      EXPECT_EQ(FileWriteProblem(path, errno), "cannot be written: no space left on device");
    }
  }
}

TEST(FileReplacement, AStreamIsInPlaceOnlyWhenCommitted) {
  const TTempFolder temp;
  const std::string path = temp.Write("A1.MNI", kOld);
  {
    const auto out = TFileReplacement::Open(path);
    ASSERT_TRUE(out);
    out->WriteString("half of it");
    // The text so far is in the temporary file, so whoever opens `path` still reads the old bytes.
    EXPECT_EQ(FileBytes(path), kOld);
    EXPECT_EQ(Temporaries(temp.Path()).size(), 1u);
  }  // given up: never committed
  EXPECT_EQ(FileBytes(path), kOld);
  EXPECT_TRUE(Temporaries(temp.Path()).empty());

  // A header written last, after a seek back.
  const auto out = TFileReplacement::Open(path);
  ASSERT_TRUE(out);
  out->WriteString("....body");
  // The four dots kept room for the header. Writing "head" over them leaves the size at 8, which
  // the next seek confirms, and "....body" becomes "headbody".
  EXPECT_EQ(out->Seek(0), 0);
  out->WriteString("head");
  EXPECT_EQ(out->Seek(out->Size()), 8);
  EXPECT_TRUE(out->Commit());
  EXPECT_EQ(FileBytes(path), (Bytes{'h', 'e', 'a', 'd', 'b', 'o', 'd', 'y'}));
  EXPECT_TRUE(Temporaries(temp.Path()).empty());
}

TEST(FileBatch, NothingIsRenamedUntilEveryFileIsWritten) {
  namespace chrono = std::chrono;
  const TTempFolder temp;
  const std::string same = temp.Write("same.tsx", kOld);
  const std::string changed = temp.Write("changed.png", kOld);
  const std::string map = temp.Write("map.tmx", kOld);
  // With a day-old time on each file, a rewrite shows even where the bytes come out the same.
  const auto old = fs::file_time_type::clock::now() - chrono::hours(24);
  for (const std::string& path : {same, changed, map}) fs::last_write_time(path, old);

  {
    // The disk fills while the map, the last file, is written.
    const TFailingWrites calls(static_cast<int64_t>(kNew.size()));
    TFileBatch batch(calls);
    EXPECT_EQ(batch.Stage(same, kOld, true), TFileUpdate::Kept);
    EXPECT_EQ(batch.Stage(changed, kNew, true), TFileUpdate::Written);
    EXPECT_EQ(batch.Stage(map, kNew, false), TFileUpdate::Failed);
    EXPECT_EQ(errno, ENOSPC);
  }  // given up
  // `changed` was staged in full, but giving up the batch drops its temporary too, so one failed
  // file leaves all three as they were.
  for (const std::string& path : {same, changed, map}) {
    EXPECT_EQ(FileBytes(path), kOld) << path;
    EXPECT_EQ(fs::last_write_time(path), old) << path;
  }
  EXPECT_TRUE(Temporaries(temp.Path()).empty());

  TFileBatch batch;
  EXPECT_EQ(batch.Stage(same, kOld, true), TFileUpdate::Kept);
  EXPECT_EQ(batch.Stage(changed, kNew, true), TFileUpdate::Written);
  EXPECT_EQ(batch.Stage(map, kNew, false), TFileUpdate::Written);
  // Staged, not yet in place.
  EXPECT_EQ(FileBytes(changed), kOld);
  std::string failed;
  EXPECT_TRUE(batch.PublishAll(failed));
  EXPECT_EQ(FileBytes(changed), kNew);
  EXPECT_EQ(FileBytes(map), kNew);
  // A file that already held the bytes is not touched, not even its time.
  EXPECT_EQ(fs::last_write_time(same), old);
  EXPECT_TRUE(Temporaries(temp.Path()).empty());
}

// Only a regular file that a replacement would write over, holding exactly the bytes, counts
// as holding them: a link is replaced by a file of its own, and a file that may not be
// written is refused, whatever they hold.
TEST(FileReplacement, HoldsExactlyOnlyARegularWritableFileOfTheSameBytes) {
  struct TCase {
    std::string name;
    std::function<void(const std::string& path, const std::string& victim)> setUp;
    bool holds;
  };
  const auto file = [](const Bytes& bytes, mode_t mode) {
    return [bytes, mode](const std::string& path, const std::string&) {
      EXPECT_TRUE(WriteWholeFile(path, bytes));
      EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    };
  };
  // The second and third rows show that neither an equal size nor an equal beginning is enough.
  // The write-protected row holds the right bytes and fails on its mode alone.
  const std::vector<TCase> cases = {
      {"the same bytes", file(kNew, 0644), true},
      {"other bytes of the same size", file({'n', 'e', 'w', '?'}, 0644), false},
      {"the bytes and more", file({'n', 'e', 'w', '!', '!'}, 0644), false},
      {"write-protected", file(kNew, 0444), false},
      {"nothing", [](const std::string&, const std::string&) {}, false},
      {"link to a file of the same bytes",
       [](const std::string& path, const std::string& victim) {
         EXPECT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
       },
       false},
      {"folder", [](const std::string& path, const std::string&) { EXPECT_TRUE(CreateDir(path)); },
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TTempFolder temp;
    // Holds the wanted bytes, so the link row can only fail for being a link.
    const std::string victim = temp.Write("victim", kNew);
    const std::string path = temp.File("target");
    c.setUp(path, victim);
    EXPECT_EQ(HoldsExactly(path, kNew), c.holds);
  }
}

// A real full disk: a small memory file system, where the test may mount one.
TEST(FileReplacement, OnAFullDiskTheOldFileStays) {
  const TTempFolder temp;
  const std::string disk = temp.Folder("disk");
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here (needs the superuser)";
  }
  const std::string path = disk + "/ACTORS.MNI";
  // Two files of 40 KiB do not fit into 64 KiB. The old file has to stay until the rename, so the
  // second replacement runs out of space while its temporary is written on the same disk.
  const Bytes old(40 * 1024, 1);
  EXPECT_TRUE(ReplaceFile(path, old));
  errno = 0;
  EXPECT_FALSE(ReplaceFile(path, Bytes(40 * 1024, 2)));
  // Saved at once, because the checks below make system calls of their own that may change errno.
  const int error = errno;
  EXPECT_EQ(error, ENOSPC);
  EXPECT_EQ(FileBytes(path), old);
  EXPECT_EQ(FolderNames(disk), std::set<std::string>{"ACTORS.MNI"});
  EXPECT_EQ(FileWriteProblem(path, error), "cannot be written: no space left on device");
  // Has to come before `temp` is destroyed, since a folder with a file system mounted on it cannot
  // be removed. The checks above use EXPECT and not ASSERT, so a failed one does not return past
  // this line.
  EXPECT_EQ(::umount(disk.c_str()), 0);
}

}  // namespace
}  // namespace vantor
