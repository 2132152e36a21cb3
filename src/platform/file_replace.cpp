#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/bytes.h"
#include "platform/path.h"

namespace vantor {

ssize_t TWriteCalls::Write(int fd, const void* data, size_t count, off_t at) const {
  return ::pwrite(fd, data, count, at);
}

int TWriteCalls::Sync(int fd) const {
  return ::fsync(fd);
}

int TWriteCalls::Rename(const char* from, const char* to) const {
  return ::rename(from, to);
}

const TWriteCalls& SystemWriteCalls() {
  static const TWriteCalls calls;
  return calls;
}

namespace {

// Keeps errno as it was across clean-up calls.
class TErrnoKeeper {
 public:
  TErrnoKeeper() : saved_(errno) {}
  ~TErrnoKeeper() { errno = saved_; }
  TErrnoKeeper(const TErrnoKeeper&) = delete;
  TErrnoKeeper& operator=(const TErrnoKeeper&) = delete;

 private:
  int saved_;
};

// The mode a new file gets: 0644 less the umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0644 & ~mask;
}

// The folder of `path` as the system sees it: up to the last "/" ("." for none). A
// backslash is a character of the name here, as it is to the system.
std::string FolderOf(const std::string& path) {
  const size_t cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? std::string("/") : path.substr(0, cut);
}

// The temporary name beside `path`: ".NAME.XXXXXX" in the same folder, the name shortened so
// that the whole fits a file name.
std::string TemporaryPattern(const std::string& path) {
  const size_t cut = path.rfind('/');
  const size_t start = cut == std::string::npos ? 0 : cut + 1;
  std::string name = path.substr(start);
  if (name.size() > 200) name.resize(200);
  return path.substr(0, start).append(".").append(name).append(".XXXXXX");
}

}  // namespace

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

bool IsDiskFailure(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO || error == EROFS;
}

bool CanReplace(const std::string& path) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return false;
    // Nothing there: a new file, in a folder that must exist.
    struct stat fs {};
    if (::stat(FolderOf(path).c_str(), &fs) != 0) return false;
    if (!S_ISDIR(fs.st_mode)) {
      errno = ENOTDIR;
      return false;
    }
    return true;
  }
  // A link is replaced itself; what it points at is never written.
  if (S_ISLNK(st.st_mode)) return true;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return false;
  }
  if (!UserMayWrite(path)) {
    errno = EACCES;
    return false;
  }
  return true;
}

// ---- one file ------------------------------------------------------------------------

TFileReplacement::TFileReplacement(std::string path, std::string temp, int fd,
                                   const TWriteCalls& calls)
    : path_(std::move(path)),
      temp_(std::move(temp)),
      fd_(fd),
      calls_(calls),
      buffer_(UninitialisedBytes(kBufferSize)) {}

std::unique_ptr<TFileReplacement> TFileReplacement::Open(const std::string& path,
                                                         const TWriteCalls& calls) {
  if (!CanReplace(path)) return nullptr;
  struct stat st {};
  const bool present = ::lstat(path.c_str(), &st) == 0;
  const bool existing = present && S_ISREG(st.st_mode);
  std::string temp = TemporaryPattern(path);
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The replacement takes the place of the old file: its owner where the user may give it,
  // and its permissions (mkostemp makes the file 0600). Set-user and set-group bits are not
  // carried over to new contents.
  if (existing && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
      ::fchown(fd, st.st_uid, st.st_gid) != 0) {
    // Only the superuser may give a file away; the new file stays the user's own.
  }
  if (::fchmod(fd, existing ? (st.st_mode & 0777) : NewFileMode()) != 0) {
    const TErrnoKeeper keep;
    ::close(fd);
    ::unlink(temp.c_str());
    return nullptr;
  }
  auto file =
      std::unique_ptr<TFileReplacement>(new TFileReplacement(path, std::move(temp), fd, calls));
  file->replacing_ = present;
  return file;
}

TFileReplacement::~TFileReplacement() {
  const TErrnoKeeper keep;
  Discard();
}

void TFileReplacement::Discard() {
  const TErrnoKeeper keep;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty() && !done_) ::unlink(temp_.c_str());
  temp_.clear();
}

bool TFileReplacement::WriteAt(const uint8_t* data, size_t count, int64_t at) {
  if (error_ != 0) return false;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = calls_.Write(fd_, data + done, count - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 && errno != 0 ? errno : EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  size_ = std::max(size_, at + static_cast<int64_t>(count));
  return true;
}

bool TFileReplacement::FlushBuffer() {
  if (bufLen_ == 0) return error_ == 0;
  if (!WriteAt(buffer_.get(), bufLen_, bufStart_)) return false;
  bufStart_ += static_cast<int64_t>(bufLen_);
  bufLen_ = 0;
  return true;
}

int64_t TFileReplacement::Write(const void* buffer, int64_t count) {
  if (fd_ < 0 || staged_ || error_ != 0 || count <= 0) return 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    if (bufLen_ == kBufferSize && !FlushBuffer()) return done;
    const int64_t remaining = count - done;
    if (bufLen_ == 0 && remaining >= static_cast<int64_t>(kBufferSize)) {
      // Large writes go straight from the caller's buffer.
      if (!WriteAt(in + done, static_cast<size_t>(remaining), bufStart_)) return done;
      bufStart_ += remaining;
      return count;
    }
    const size_t n = std::min(kBufferSize - bufLen_, static_cast<size_t>(remaining));
    std::memcpy(buffer_.get() + bufLen_, in + done, n);
    bufLen_ += n;
    done += static_cast<int64_t>(n);
  }
  return done;
}

int64_t TFileReplacement::Seek(int64_t position) {
  if (fd_ < 0 || staged_ || !FlushBuffer()) return -1;
  bufStart_ = std::clamp<int64_t>(position, 0, size_);
  return bufStart_;
}

int TFileReplacement::Flush() {
  return fd_ >= 0 && FlushBuffer() ? 0 : -1;
}

bool TFileReplacement::Finish() {
  if (!FlushBuffer()) return false;
  // The data reach the disk before the new file takes the name of an old one, so that a
  // crash cannot leave an empty file where the old one was. Where nothing had the name
  // there is nothing to lose, and the flush, which costs more than all the rest of a large
  // extraction, is left to the system.
  if (replacing_ && calls_.Sync(fd_) != 0) {
    error_ = errno != 0 ? errno : EIO;
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  // Closing can report a write that failed late (a full disk on a network file system).
  if (::close(fd) != 0) {
    error_ = errno != 0 ? errno : EIO;
    return false;
  }
  return true;
}

bool TFileReplacement::Stage() {
  if (staged_) return true;
  if (done_ || fd_ < 0) {
    errno = error_ != 0 ? error_ : EINVAL;
    return false;
  }
  if (!Finish()) {
    Discard();
    errno = error_;
    return false;
  }
  staged_ = true;
  return true;
}

bool TFileReplacement::Publish() {
  if (!staged_ || done_) {
    errno = error_ != 0 ? error_ : EINVAL;
    return false;
  }
  // What is at the path is looked at again just before it is replaced: it may have changed
  // while the file was written.
  if (!CanReplace(path_) || calls_.Rename(temp_.c_str(), path_.c_str()) != 0) {
    error_ = errno != 0 ? errno : EIO;
    Discard();
    errno = error_;
    return false;
  }
  done_ = true;
  temp_.clear();
  return true;
}

bool TFileReplacement::Commit() {
  if (done_) return true;
  return Stage() && Publish();
}

bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes,
                 const TWriteCalls& calls) {
  const auto file = TFileReplacement::Open(path, calls);
  if (!file) return false;
  // A write that fell short fails the commit, which then removes the temporary file.
  file->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  return file->Commit();
}

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
  return ReplaceFile(path, bytes);
}

bool HoldsExactly(const std::string& path, std::span<const uint8_t> bytes) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size != static_cast<off_t>(bytes.size())) {
    return false;
  }
  return CanReplace(path) && SameContent(path, bytes);
}

TFileUpdate UpdateFile(const std::string& path, std::span<const uint8_t> bytes,
                       const TWriteCalls& calls) {
  if (SameContent(path, bytes)) return TFileUpdate::Kept;
  return ReplaceFile(path, bytes, calls) ? TFileUpdate::Written : TFileUpdate::Failed;
}

// ---- many files ----------------------------------------------------------------------

TFileUpdate TFileBatch::Stage(const std::string& path, std::span<const uint8_t> bytes,
                              bool keepSame) {
  if (keepSame && SameContent(path, bytes)) return TFileUpdate::Kept;
  auto file = TFileReplacement::Open(path, calls_);
  if (!file) return TFileUpdate::Failed;
  file->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  if (!file->Stage()) return TFileUpdate::Failed;
  staged_.push_back(std::move(file));
  return TFileUpdate::Written;
}

bool TFileBatch::PublishAll(std::string& failedPath) {
  for (auto& file : staged_) {
    if (!file->Publish()) {
      failedPath = file->Path();
      const TErrnoKeeper keep;
      staged_.clear();
      return false;
    }
  }
  staged_.clear();
  return true;
}

}  // namespace vantor
