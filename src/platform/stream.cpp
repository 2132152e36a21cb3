/*
 * Builds typed values out of raw byte streams and supplies three such streams: over memory, over a
 * stretch of another stream, and over a file on disk. The typed readers go through ReadExact or
 * ReadBytes and the typed writers through WriteExact, and these rest on the virtual Read and Write
 * of the stream at hand. Each stream keeps its own position, which Read moves on by the bytes it
 * delivered. A reader therefore has to ask for the fields in the order they are stored, or Seek
 * first.
 */
#include "platform/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/bytes.h"

namespace vantor {

// Read is called once and a short result is taken as the end of the data; a negative one counts as
// no bytes. With only 01 02 03 left, ReadInt gets 01 02 03 00 and gives 0x00030201.
void TStream::ReadExact(void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t got = Read(out, count);
  if (got < 0) got = 0;
  if (got < count) std::memset(out + got, 0, static_cast<size_t>(count - got));
}

uint8_t TStream::ReadByte() {
  uint8_t b[1];
  ReadExact(b, 1);
  return b[0];
}

uint16_t TStream::ReadShort() {
  uint8_t b[2];
  ReadExact(b, 2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t TStream::ReadUInt() {
  uint8_t b[4];
  ReadExact(b, 4);
  // Each byte is widened to unsigned before the shift: as a plain int, a top byte of 0x80 or more
  // shifted by 24 would reach the sign bit.
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

int32_t TStream::ReadInt() {
  return static_cast<int32_t>(ReadUInt());
}

uint64_t TStream::ReadLong() {
  // Two statements fix the order of the reads, low half first; operands of one expression could be
  // evaluated in either order.
  uint64_t low = ReadUInt();
  uint64_t high = ReadUInt();
  return low | (high << 32);
}

std::string TStream::ReadString(int64_t length) {
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length), '\0');
  ReadExact(text.data(), length);
  return text;
}

void TStream::ReadBytes(std::vector<uint8_t>& out, int64_t count) {
  // The buffer grows with the bytes that arrive, so that a count taken from damaged data
  // costs no more memory than the stream holds.
  constexpr int64_t kChunk = 1 << 20;
  out.clear();
  while (count > 0) {
    const int64_t want = std::min(count, kChunk);
    const size_t have = out.size();
    out.resize(have + static_cast<size_t>(want));
    // The clamp makes a failed read count as 0 bytes, so the resize below cuts off exactly the
    // part of the chunk that was not filled.
    const int64_t got = std::clamp<int64_t>(Read(out.data() + have, want), 0, want);
    out.resize(have + static_cast<size_t>(got));
    // A short chunk ends the loop. Asked for 2.5 MiB with 1.5 MiB left, the first chunk is full,
    // the second brings 0.5 MiB, and out ends at 1.5 MiB.
    if (got < want) break;
    count -= got;
  }
}

// Bytes taken before a short write stay written when this throws. On a stream whose Write gives 0,
// every typed write of at least one byte throws, while an empty string or span passes.
void TStream::WriteExact(const void* buffer, int64_t count) {
  if (Write(buffer, count) != count) throw TStreamWriteError("Error writing to stream");
}

void TStream::WriteByte(uint8_t value) {
  WriteExact(&value, 1);
}

void TStream::WriteShort(uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  WriteExact(b, 2);
}

void TStream::WriteInt(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  WriteExact(b, 4);
}

void TStream::WriteLong(uint64_t value) {
  WriteInt(static_cast<int32_t>(static_cast<uint32_t>(value)));
  WriteInt(static_cast<int32_t>(static_cast<uint32_t>(value >> 32)));
}

void TStream::WriteString(std::string_view text) {
  WriteExact(text.data(), static_cast<int64_t>(text.size()));
}

void TStream::WriteBytes(std::span<const uint8_t> bytes) {
  WriteExact(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// ---- memory stream -------------------------------------------------------------------

int64_t TMemoryStream::Seek(int64_t position) {
  pos_ = std::clamp<int64_t>(position, 0, static_cast<int64_t>(bytes_.size()));
  return pos_;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // This goes negative when TakeBytes has emptied the buffer and left pos_ where it was; the max
  // below then makes the read give 0.
  const int64_t available = static_cast<int64_t>(bytes_.size()) - pos_;
  const int64_t n = std::clamp<int64_t>(count, 0, std::max<int64_t>(available, 0));
  if (n > 0) std::memcpy(buffer, bytes_.data() + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const auto end = static_cast<size_t>(pos_ + count);
  // Overwrites first and grows only for the rest: at position 8 of 10 bytes, writing 4 gives end
  // 12, so two bytes are replaced and two added.
  if (end > bytes_.size()) bytes_.resize(end);
  std::memcpy(bytes_.data() + pos_, buffer, static_cast<size_t>(count));
  pos_ += count;
  return count;
}

// ---- window stream -------------------------------------------------------------------

TWindowStream::TWindowStream(TStreamPtr base, int64_t start, int64_t size)
    : base_(std::move(base)) {
  const int64_t total = base_ ? std::max<int64_t>(base_->Size(), 0) : 0;
  start_ = std::clamp<int64_t>(start, 0, total);
  // Needs start_ already clamped, so that total - start_ cannot be negative. Over 100 bytes, start
  // 90 and size 50 give a window of 10 bytes; start 120 gives an empty one at 100.
  size_ = std::clamp<int64_t>(size, 0, total - start_);
}

int64_t TWindowStream::Seek(int64_t position) {
  if (!base_) return -1;
  pos_ = std::clamp<int64_t>(position, 0, size_);
  return pos_;
}

int64_t TWindowStream::Read(void* buffer, int64_t count) {
  if (!base_ || count <= 0) return 0;
  const int64_t want = std::min(count, size_ - pos_);
  if (want <= 0) return 0;
  // Seek above only sets pos_; the base is moved here, and only if it is not already in place, so
  // reads in sequence cost no seek. If the base cannot get there, nothing is read and pos_ stays.
  if (base_->Pos() != start_ + pos_ && base_->Seek(start_ + pos_) != start_ + pos_) return 0;
  const int64_t got = std::clamp<int64_t>(base_->Read(buffer, want), 0, want);
  pos_ += got;
  return got;
}

// ---- file stream ---------------------------------------------------------------------

namespace {

// A file read through one 64 KiB buffer. Files are written by TFileReplacement
// (platform/file_replace.h), never in place.
class TFileStream final : public TStream {
 public:
  // Takes over the descriptor, which Close or the destructor gives back.
  TFileStream(int fd, int64_t size) : fd_(fd), size_(size) {}
  ~TFileStream() override { Close(); }

  bool Eof() override { return Pos() >= Size(); }
  int64_t Pos() override { return bufStart_ + static_cast<int64_t>(bufPos_); }
  int64_t Size() override { return size_; }

  int64_t Seek(int64_t position) override {
    if (fd_ < 0) return -1;
    position = std::clamp<int64_t>(position, 0, size_);
    // A target within the buffered bytes, their end included, keeps the buffer. Any other drops it
    // without a system call, since the next read passes its offset itself.
    if (position >= bufStart_ && position <= bufStart_ + static_cast<int64_t>(bufLen_)) {
      bufPos_ = static_cast<size_t>(position - bufStart_);
    } else {
      bufStart_ = position;
      bufPos_ = bufLen_ = 0;
    }
    return position;
  }

  int Flush() override { return 0; }

  int Close() override {
    if (fd_ < 0) return 0;
    const bool ok = ::close(fd_) == 0;
    // Cleared even when close failed, so that a second Close cannot hit a descriptor number that
    // has since been reused.
    fd_ = -1;
    return ok ? 0 : -1;
  }

  int64_t Read(void* buffer, int64_t count) override {
    if (fd_ < 0 || count <= 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
      if (bufPos_ == bufLen_) {
        const int64_t remaining = count - done;
        // The start moves past the used-up buffer before the lengths are zeroed, which leaves Pos
        // unchanged.
        bufStart_ += static_cast<int64_t>(bufLen_);
        bufPos_ = bufLen_ = 0;
        // Reads stop at the size the file had when it was opened, the size Size and Eof
        // report; at the end nothing is asked of the system (a damaged file can make a
        // reader ask for hundreds of thousands of missing bytes).
        if (bufStart_ >= size_) break;
        const int64_t left = size_ - bufStart_;
        if (remaining >= static_cast<int64_t>(kBufferSize)) {
          // Large reads go straight into the caller's buffer.
          const ssize_t n =
              PreadRetrying(out + done, static_cast<size_t>(std::min(remaining, left)), bufStart_);
          // An error ends the read like the end of the file does: the caller gets the count so
          // far.
          if (n <= 0) break;
          // The buffer stays empty here, so bufStart_ alone carries the position: 100000 bytes
          // read from 0 leave it at 100000.
          bufStart_ += n;
          done += n;
          continue;
        }
        const ssize_t n = PreadRetrying(
            buffer_.get(), static_cast<size_t>(std::min<int64_t>(kBufferSize, left)), bufStart_);
        if (n <= 0) break;
        bufLen_ = static_cast<size_t>(n);
      }
      const size_t n = std::min(bufLen_ - bufPos_, static_cast<size_t>(count - done));
      std::memcpy(out + done, buffer_.get() + bufPos_, n);
      bufPos_ += n;
      done += static_cast<int64_t>(n);
    }
    return done;
  }

  int64_t Write(const void*, int64_t) override { return 0; }

 private:
  static constexpr size_t kBufferSize = 64 * 1024;

  ssize_t PreadRetrying(void* into, size_t count, int64_t at) {
    for (;;) {
      const ssize_t n = ::pread(fd_, into, count, at);
      if (n >= 0 || errno != EINTR) return n;
    }
  }

  int fd_;
  int64_t size_;
  int64_t bufStart_ = 0;  // file position of buffer_[0]
  size_t bufPos_ = 0;     // the next byte in the buffer
  // Bytes of buffer_ that hold file data; bufPos_ never exceeds it, and the two being equal means
  // a refill is due.
  size_t bufLen_ = 0;
  // Not cleared when made: only bytes that were read are ever looked at.
  std::unique_ptr<uint8_t[]> buffer_ = UninitialisedBytes(kBufferSize);
};

}  // namespace

TStreamPtr OpenRead(const std::string& path) {
  if (path.empty()) return nullptr;
  // Without O_NONBLOCK, opening a pipe that nobody writes to waits for a writer for ever;
  // only a regular file is read, and for one the flag changes nothing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  // The check is made on the open descriptor, not the path, so it concerns the very file that will
  // be read.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<TFileStream>(fd, static_cast<int64_t>(st.st_size));
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  auto stream = OpenRead(path);
  if (!stream) return false;
  const int64_t size = stream->Size();
  out.resize(static_cast<size_t>(size));
  // Cut to what arrived, so true means the file was opened, not that all of its size was read.
  // When opening fails, out is left as it was.
  out.resize(static_cast<size_t>(std::max<int64_t>(stream->Read(out.data(), size), 0)));
  return true;
}

}  // namespace vantor
