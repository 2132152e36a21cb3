// Write calls that fail as a full disk does, for tests of what a failed write leaves behind.
#pragma once

#include <cerrno>
#include <cstdint>

#include "platform/file_replace.h"

namespace vantor::fixtures {

// The real calls, except that writing stops with ENOSPC once `budget` bytes have been
// written in all (the write that crosses it writes what fits first, as a filling disk does),
// and, when asked, the flush to the disk or the rename fails.
class TFailingWrites final : public TWriteCalls {
 public:
  explicit TFailingWrites(int64_t budget, bool failSync = false, bool failRename = false)
      : left_(budget), failSync_(failSync), failRename_(failRename) {}

  ssize_t Write(int fd, const void* data, size_t count, off_t at) const override {
    if (left_ <= 0) {
      errno = ENOSPC;
      return -1;
    }
    const size_t n = count < static_cast<uint64_t>(left_) ? count : static_cast<size_t>(left_);
    const ssize_t written = TWriteCalls::Write(fd, data, n, at);
    if (written > 0) left_ -= written;
    return written;
  }
  int Sync(int fd) const override {
    if (failSync_) {
      errno = EIO;
      return -1;
    }
    return TWriteCalls::Sync(fd);
  }
  int Rename(const char* from, const char* to) const override {
    if (failRename_) {
      errno = EIO;
      return -1;
    }
    return TWriteCalls::Rename(from, to);
  }

 private:
  mutable int64_t left_;
  bool failSync_;
  bool failRename_;
};

}  // namespace vantor::fixtures
