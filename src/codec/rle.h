// Run-length coded data as ordinary byte streams.
//
// Every coded file starts with the decoded length (signed 32-bit little-endian), followed
// by the coded data up to the end of the file. Three codings are read:
//
// - packet coding (TRLEStream, which can also write it): a control byte C below 128 is a
//   run of C + 3 copies of the byte that follows; C of 128 or more is followed by C - 127
//   literal bytes;
// - flag-byte coding (TRLEBStream): a byte other than the flag stands for itself; the flag
//   is followed by a count N and a value V and stands for N copies of V (N = 0: 256);
// - flag-word coding (TRLEWStream, DecodeRLEWFile): the same on 16-bit little-endian
//   words; the decoded data is the little-endian image of the words.
//
// The typed readers and writers of TStream work on the decoded data. None of the streams
// can seek. A stream made from an open stream borrows it (the caller keeps it alive and
// closes it); one made from a path owns its file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/stream.h"

namespace vantor {

class TRLEStream final : public TStream {
 public:
  TRLEStream() = default;

  bool Eof() override;
  int64_t Pos() override { return FPos; }
  int64_t Size() override { return FSize; }
  int64_t Seek(int64_t) override { return -1; }
  // Writing: writes out the pending packet and the header; returns 0, or -1 when the
  // coded data could not be written. Writing may go on afterwards.
  int Flush() override;
  int Close() override;
  int64_t Read(void* buffer, int64_t count) override;
  // Codes every byte; returns the number accepted (count unless the coded data could not
  // be written or the decoded length would pass 2^31 - 1).
  int64_t Write(const void* buffer, int64_t count) override;

  // One decoding step; FPos is left alone.
  virtual uint8_t ReadOneByte();
  // One coding step; false when the byte could not be taken.
  virtual bool WriteOneByte(uint8_t value);

  int32_t FSize = 0;         // reading: decoded length from the header; 0 after Close
  int32_t FPos = 0;          // reading: decoded bytes delivered through Read; -1 after Close
  uint8_t FState = 0;        // 0 between packets, 1 inside a run, 2 inside a literal stretch
  uint8_t FValue = 0;        // reading: the control byte, then the run's value; writing: the
                             // byte whose repetitions are being counted
  uint8_t FCounter = 0;      // reading: bytes of the packet still to deliver; writing: count
  TStream* str = nullptr;    // the coded data (owned through ownedStr or borrowed)
  uint8_t buffer[130] = {};  // writing: the literal packet, control byte at element 0
  uint8_t bufpos = 0;        // writing: next free element of buffer (1: empty)
  int32_t bytecount = 0;     // writing: decoded bytes written so far
  uint16_t CheckSum = 0;     // writing: sum of the decoded bytes, modulo 65536
  int32_t FStartPos = 0;     // reading: position of the first packet in str

 private:
  friend std::unique_ptr<TRLEStream> ReadRLEStream(TStream* source);
  friend std::unique_ptr<TRLEStream> WriteRLEStream(TStream* destination);
  friend std::unique_ptr<TRLEStream> ReadRLEStream(const std::string& source);
  friend std::unique_ptr<TRLEStream> WriteRLEStream(const std::string& destination);

  void Put(const uint8_t* bytes, int64_t count);
  void PutRun();
  uint8_t Next();  // the next coded byte (0 past the end)
  bool UnderlyingAtEnd() { return str == nullptr || str->Eof(); }

  TStreamPtr ownedStr_;
  int64_t headerPos_ = 0;  // writing: where the 32-bit header sits in str
  bool failed_ = false;    // writing: a write to str fell short
};

// What the flag-byte and flag-word streams share: they only read, cannot seek, and deliver
// the decoded data one byte at a time. TUnit is the coded unit: a byte or a 16-bit word.
template <typename TUnit>
class TFlagCodedStream : public TStream {
 public:
  int64_t Pos() override { return FPos; }
  int64_t Size() override { return FSize; }
  int64_t Seek(int64_t) override { return -1; }
  int Flush() override { return 0; }
  int Close() override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }

  // One decoding step; adds 1 to FPos.
  virtual uint8_t ReadOneByte() = 0;

  // Makes the stream own `file` and read the coded data from it (a stream made from a path);
  // Close closes it.
  void OwnSource(TStreamPtr file) {
    ownedStr_ = std::move(file);
    str = ownedStr_.get();
  }

  int32_t FSize = 0;
  int32_t FPos = 0;
  uint8_t FState = 0;  // 0 between tokens, 1 inside a run
  TUnit FValue = 0;    // the unit just read, then the run's value
  TUnit FCounter = 0;  // copies still to deliver after the current one
  TStream* str = nullptr;
  TUnit FlagValue = 0;

 private:
  TStreamPtr ownedStr_;
};

extern template class TFlagCodedStream<uint8_t>;
extern template class TFlagCodedStream<uint16_t>;

class TRLEBStream final : public TFlagCodedStream<uint8_t> {
 public:
  // True at the stated length, and also when the coded data is used up with no run
  // pending (a header that states more than the data holds does not run on for ever).
  bool Eof() override;
  uint8_t ReadOneByte() override;
};

class TRLEWStream final : public TFlagCodedStream<uint16_t> {
 public:
  // As TRLEBStream: the stated length, or the coded data used up between words with no
  // run pending.
  bool Eof() override;
  // The low byte of a word, then its high byte.
  uint8_t ReadOneByte() override;
};

// Reads the header and returns a stream of the decoded data; null when the source is null
// or cannot be opened. FStartPos is the source position just after the header.
std::unique_ptr<TRLEStream> ReadRLEStream(TStream* source);
std::unique_ptr<TRLEStream> ReadRLEStream(const std::string& source);
// Writes a 0 header placeholder (at the destination's current position) and returns a
// stream that codes what is written to it; Flush or Close completes the file. Null when
// the destination is null or cannot be created. A file named by its path replaces the old
// one whole when the coder is closed (platform/file_replace.h), and not before.
std::unique_ptr<TRLEStream> WriteRLEStream(TStream* destination);
std::unique_ptr<TRLEStream> WriteRLEStream(const std::string& destination);

std::unique_ptr<TRLEBStream> ReadRLEBStream(TStream* source, uint8_t flag);
std::unique_ptr<TRLEBStream> ReadRLEBStream(const std::string& source, uint8_t flag);
std::unique_ptr<TRLEWStream> ReadRLEWStream(TStream* source, uint16_t flag);
std::unique_ptr<TRLEWStream> ReadRLEWStream(const std::string& source, uint16_t flag);

// Results of DecodeRLEWFile.
inline constexpr int kRLEWDecoded = 0;       // the stated length was decoded
inline constexpr int kRLEWSourceShort = 1;   // the source ended first; what decoded is kept
inline constexpr int kRLEWNoSource = -1;     // the source cannot be opened (nothing made)
inline constexpr int kRLEWWriteFailed = -2;  // the destination cannot be created or written

// Decodes a flag-word coded source into the destination (the decoded words without a
// header). A run with a count of 0 writes nothing. Decoding stops at the stated length,
// tested between tokens, or when the source is used up.
int DecodeRLEWFile(TStream* source, TStream* destination, uint16_t flag);
int DecodeRLEWFile(const std::string& source, const std::string& destination, uint16_t flag);

}  // namespace vantor
