#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

namespace {

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// True when the file at `path` is a regular file that holds exactly `bytes`.
bool SameContent(const std::string& path, std::span<const uint8_t> bytes) {
  const TStreamPtr in = OpenRead(path);
  if (!in || in->Size() != static_cast<int64_t>(bytes.size())) return false;
  std::vector<uint8_t> block(64 * 1024);
  for (size_t at = 0; at < bytes.size();) {
    const int64_t n =
        in->Read(block.data(), static_cast<int64_t>(std::min(block.size(), bytes.size() - at)));
    if (n <= 0 || !std::equal(block.begin(), block.begin() + n,
                              bytes.begin() + static_cast<std::ptrdiff_t>(at))) {
      return false;
    }
    at += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes) {
  if (path.empty()) return false;
  std::string temp =
      JoinPath(ExtractDir(path), std::string(".").append(ExtractFile(path)).append(".XXXXXX"));
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // mkostemp makes the file 0600; give it the mode a new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0644 & ~mask) == 0 && WriteAll(fd, bytes);
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

TFileUpdate UpdateFile(const std::string& path, std::span<const uint8_t> bytes) {
  if (SameContent(path, bytes)) return TFileUpdate::Kept;
  return ReplaceFile(path, bytes) ? TFileUpdate::Written : TFileUpdate::Failed;
}

}  // namespace vantor
