// Writing files so that each is either there whole or not changed at all: the bytes go to a
// temporary file in the same folder, which is flushed to the disk and then takes the name.
// Every file the programs write goes through here.
//
// What may be replaced: nothing (a new file), a regular file the user may write (its mode
// is kept), or a symbolic link, which is itself replaced by the new file and never written
// through. A folder, a named pipe, a device or a socket is refused, and so is a regular file
// the user may not write even where the folder would allow the rename. On any failure the
// old file is as it was, no temporary file is left, and errno holds the reason.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/stream.h"

namespace vantor {

// The system calls a replacement writes through. The real ones are the default; a test gives
// its own to make a write, the flush to the disk or the rename fail as a full disk would.
// Each returns what the system call returns and sets errno as it does.
class TWriteCalls {
 public:
  virtual ~TWriteCalls() = default;
  // Writes at file position `at`, as pwrite.
  virtual ssize_t Write(int fd, const void* data, size_t count, off_t at) const;
  virtual int Sync(int fd) const;
  virtual int Rename(const char* from, const char* to) const;
};
const TWriteCalls& SystemWriteCalls();

// True for the errno of a failure of the disk itself (full, over quota, read-only, broken),
// which every later file written there would meet too: a command writing many files stops.
bool IsDiskFailure(int error);

// True when `path` may be replaced (see above); false with errno set when it may not:
// EISDIR for a folder, EINVAL for anything else that is not a regular file, EACCES for a
// file the user may not write, ENOENT or ENOTDIR for a folder that is not there.
bool CanReplace(const std::string& path);

// A new file for `path`, written as a stream and put in place by Commit. Until then the old
// file is untouched; a replacement destroyed without a successful Commit removes its
// temporary file. A write that falls short fails the replacement for good.
class TFileReplacement final : public TStream {
 public:
  // Null, errno set, when `path` may not be replaced or no temporary file can be made beside
  // it.
  static std::unique_ptr<TFileReplacement> Open(const std::string& path,
                                                const TWriteCalls& calls = SystemWriteCalls());
  ~TFileReplacement() override;

  // Writes what is buffered, flushes the file to the disk (where it replaces one), closes it
  // and renames it to the path. False, errno set and the temporary file removed, when anything
  // failed, now or in an earlier write.
  bool Commit();
  // Writes, flushes and closes the file but leaves it under its temporary name, for a batch
  // that renames all its files at once. False as Commit.
  bool Stage();
  // Renames a staged file to its path; false, errno set, when that fails.
  bool Publish();
  // Removes the temporary file, if any is left.
  void Discard();

  const std::string& Path() const { return path_; }
  bool Failed() const { return error_ != 0; }

  bool Eof() override { return true; }
  int64_t Pos() override { return bufStart_ + static_cast<int64_t>(bufLen_); }
  int64_t Size() override { return std::max(size_, Pos()); }
  // Moves within what was written (a header written last); past the end is clamped.
  int64_t Seek(int64_t position) override;
  int Flush() override;
  // The same as Commit: 0 when the file is in place, -1 otherwise.
  int Close() override { return Commit() ? 0 : -1; }
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override;

 private:
  TFileReplacement(std::string path, std::string temp, int fd, const TWriteCalls& calls);
  bool WriteAt(const uint8_t* data, size_t count, int64_t at);
  bool FlushBuffer();
  bool Finish();

  static constexpr size_t kBufferSize = 256 * 1024;
  std::string path_;
  std::string temp_;
  int fd_;
  const TWriteCalls& calls_;
  int error_ = 0;
  bool staged_ = false;
  bool done_ = false;
  bool replacing_ = false;  // something had the name when the replacement was opened
  int64_t size_ = 0;        // bytes in the file so far
  int64_t bufStart_ = 0;    // file position of buffer_[0]
  size_t bufLen_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;
};

// Writes `bytes` as the file at `path` through a TFileReplacement.
bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes,
                 const TWriteCalls& calls = SystemWriteCalls());

enum class TFileUpdate : uint8_t { Kept, Written, Failed };

// True when the file at `path` (through a link) is a regular file that holds exactly `bytes`.
bool SameContent(const std::string& path, std::span<const uint8_t> bytes);

// True when `path` is a regular file itself (not a link, which a replacement would put a file
// in place of), one that may be replaced, and already holds exactly `bytes`: writing them
// again would change nothing but its time.
bool HoldsExactly(const std::string& path, std::span<const uint8_t> bytes);

// Keeps a file that already holds exactly `bytes` (not touched, not even its time);
// otherwise ReplaceFile.
TFileUpdate UpdateFile(const std::string& path, std::span<const uint8_t> bytes,
                       const TWriteCalls& calls = SystemWriteCalls());

// Files replaced together: each is written whole under a temporary name, and only when all
// are written are they renamed, one after the other. A batch destroyed before PublishAll
// removes every temporary file it made.
class TFileBatch {
 public:
  explicit TFileBatch(const TWriteCalls& calls = SystemWriteCalls()) : calls_(calls) {}

  // Writes `bytes` for `path` under a temporary name. With `keepSame`, a file that already
  // holds exactly these bytes is left as it is (Kept). Failed, errno set, when the file
  // cannot be written; the batch should then be given up.
  TFileUpdate Stage(const std::string& path, std::span<const uint8_t> bytes, bool keepSame);
  // Renames every staged file to its path, in the order staged. False, errno set and
  // `failedPath` naming it, when a rename fails; the files renamed before it stay, the rest
  // are removed.
  bool PublishAll(std::string& failedPath);
  // Removes every staged file.
  void DiscardAll() { staged_.clear(); }

 private:
  const TWriteCalls& calls_;
  std::vector<std::unique_ptr<TFileReplacement>> staged_;
};

}  // namespace vantor
