// Byte streams: the base class with little-endian typed readers and writers, a buffered
// file stream for reading and a memory stream. A read past the end yields 0 for every missing byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// Raised by the typed writers when Write takes fewer bytes than it was given.
class TStreamWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TStream {
 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  virtual bool Eof() = 0;
  virtual int64_t Pos() = 0;
  virtual int64_t Size() = 0;
  // Moves to an absolute byte position; returns the position reached, or -1 when the
  // stream cannot seek. A position past the end is clamped to the end.
  virtual int64_t Seek(int64_t position) = 0;
  virtual int Flush() = 0;
  virtual int Close() = 0;
  // Returns the number of bytes actually read (0 at the end) or written.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;

  // Typed readers: little-endian; bytes missing at the end read as 0.
  uint8_t ReadByte();
  uint16_t ReadShort();
  int32_t ReadInt();
  uint32_t ReadUInt();
  uint64_t ReadLong();
  // Reads `length` bytes, one character per byte (missing bytes become character 0).
  // `length` is a field size of the format, not a count read from the data.
  std::string ReadString(int64_t length);
  // Reads up to `count` bytes into `out` (resized to what was read); the memory taken
  // follows the bytes that were there, not `count`.
  void ReadBytes(std::vector<uint8_t>& out, int64_t count);

  // Typed writers: little-endian; throw TStreamWriteError when Write falls short.
  void WriteByte(uint8_t value);
  void WriteShort(uint16_t value);
  void WriteInt(int32_t value);
  void WriteLong(uint64_t value);
  void WriteString(std::string_view text);
  void WriteBytes(std::span<const uint8_t> bytes);

 private:
  void ReadExact(void* buffer, int64_t count);
  void WriteExact(const void* buffer, int64_t count);
};

using TStreamPtr = std::unique_ptr<TStream>;

// Opens a file for reading (buffered); null when it cannot be opened or is not a regular file.
// Files are written through TFileReplacement (platform/file_replace.h).
TStreamPtr OpenRead(const std::string& path);

// A stream over bytes in memory. Reading and writing share one position; writing past the
// end grows the buffer.
class TMemoryStream final : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  TMemoryStream(const uint8_t* data, size_t size) : bytes_(data, data + size) {}

  bool Eof() override { return pos_ >= static_cast<int64_t>(bytes_.size()); }
  int64_t Pos() override { return pos_; }
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  int64_t Seek(int64_t position) override;
  int Flush() override { return 0; }
  int Close() override { return 0; }
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
  int64_t pos_ = 0;
};

// `size` bytes of another stream from byte `start`, read as a stream of their own (an entry
// of an archive, read without a copy). It owns the stream beneath; the window is clamped to
// the bytes that stream holds. Writing gives 0.
class TWindowStream final : public TStream {
 public:
  TWindowStream(TStreamPtr base, int64_t start, int64_t size);

  bool Eof() override { return pos_ >= size_; }
  int64_t Pos() override { return pos_; }
  int64_t Size() override { return size_; }
  int64_t Seek(int64_t position) override;
  int Flush() override { return 0; }
  int Close() override { return base_ ? base_->Close() : 0; }
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }

 private:
  TStreamPtr base_;
  int64_t start_ = 0;
  int64_t size_ = 0;
  int64_t pos_ = 0;
};

// Reads a whole file into memory; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
// Writes bytes as the file at `path`, replacing the old one whole: ReplaceFile
// (platform/file_replace.h), where it is defined. False on any failure.
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace vantor
