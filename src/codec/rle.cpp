/*
 * Decodes three run-length codings and encodes one of them. TRLEStream is a state machine used in
 * either direction: FState, FValue and FCounter describe the packet in progress, and Flush or
 * Close must follow the last write to complete the data. The flag-coded streams share Read and
 * Close through a template and differ in ReadOneByte and Eof. DecodeRLEWFile decodes flag-word
 * data straight from one stream to another, without a stream object for the decoded side.
 */
#include "codec/rle.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "formats/game_folder.h"
#include "platform/file_replace.h"

namespace vantor {

namespace {

// The header holds a signed 32-bit length, and bytecount would overflow past this value.
constexpr int32_t kMaxDecodedLength = std::numeric_limits<int32_t>::max();

}  // namespace

// ---- packet coding -------------------------------------------------------------------

uint8_t TRLEStream::Next() {
  return str ? str->ReadByte() : 0;
}

// A packet in progress keeps the stream going even when the coded data is used up: a run already
// has its value, and missing literals read as zeros.
bool TRLEStream::Eof() {
  if (str == nullptr) return true;
  if (FPos >= FSize) return true;
  return FCounter == 0 && UnderlyingAtEnd();
}

// Each new packet delivers its first byte at once, so FCounter is set to the packet's length less
// one. Control 5 means 8 copies and leaves 7; control 130 means 3 literals and leaves 2. Control
// 128 is a single literal and needs no state.
uint8_t TRLEStream::ReadOneByte() {
  switch (FState) {
    case 1: {
      const uint8_t result = FValue;
      if (--FCounter == 0) FState = 0;
      return result;
    }
    case 2: {
      const uint8_t result = Next();
      if (--FCounter == 0) FState = 0;
      return result;
    }
    default:
      break;
  }
  FValue = Next();
  if (FValue == 128) return Next();
  if (FValue > 128) {
    FState = 2;
    FCounter = static_cast<uint8_t>(FValue - 128);
    return Next();
  }
  FState = 1;
  FCounter = static_cast<uint8_t>(FValue + 2);
  FValue = Next();
  return FValue;
}

int64_t TRLEStream::Read(void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count && !Eof()) {
    // Inside a packet the rest of it can go in one piece: Eof can then only come from
    // reaching the stated length.
    if (FState != 0) {
      // At least 1, because a state other than 0 comes with a nonzero FCounter and Eof has just
      // ruled out FPos >= FSize. The loop therefore always advances.
      const int64_t n = std::min<int64_t>({FCounter, count - done, int64_t{FSize} - FPos});
      if (FState == 1) {
        std::memset(out + done, FValue, static_cast<size_t>(n));
      } else {
        int64_t got = 0;
        while (got < n) {
          const int64_t r = str->Read(out + done + got, n - got);
          if (r <= 0) break;
          got += r;
        }
        // Literals the source could not supply become zeros, as they do when read singly through
        // Next.
        std::memset(out + done + got, 0, static_cast<size_t>(n - got));
      }
      FCounter = static_cast<uint8_t>(FCounter - n);
      if (FCounter == 0) FState = 0;
      done += n;
      FPos += static_cast<int32_t>(n);
      continue;
    }
    // Between packets one step reads the control byte and the first decoded byte; the branch above
    // then takes the rest.
    out[done++] = ReadOneByte();
    ++FPos;
  }
  return done;
}

// A failure sticks: after one short write nothing more is written, and Flush reports -1.
void TRLEStream::Put(const uint8_t* bytes, int64_t count) {
  if (failed_ || str == nullptr || str->Write(bytes, count) != count) failed_ = true;
}

void TRLEStream::PutRun() {
  // FCounter is 3 to 130 here, which gives control bytes 0 to 127.
  const uint8_t packet[2] = {static_cast<uint8_t>(FCounter - 3), FValue};
  Put(packet, 2);
}

// Literals gather in buffer while the latest byte waits outside it in FValue with its repeat
// count, because it may still begin a run. Writing A B B B C and then flushing gives the packets
// 128 A, 0 B, 128 C. At the length limit the byte is refused without setting failed_, so what was
// accepted can still be flushed.
bool TRLEStream::WriteOneByte(uint8_t b) {
  if (failed_ || str == nullptr || bytecount == kMaxDecodedLength) return false;
  ++bytecount;
  CheckSum = static_cast<uint16_t>(CheckSum + b);
  switch (FState) {
    case 0:
      FState = 2;
      FValue = b;
      FCounter = 1;
      bufpos = 1;
      break;
    case 2:
      if (b == FValue) {
        // Two equal bytes stay literals; the third starts a run and sends out the literals before
        // it. With bufpos at 4 there are 3 of them, and the control byte is 130.
        if (++FCounter == 3) {
          FState = 1;
          if (bufpos > 1) {
            buffer[0] = static_cast<uint8_t>(bufpos + 126);
            Put(buffer, bufpos);
            bufpos = 1;
          }
        }
      } else {
        // FCounter is 1 or 2 and bufpos at most 128, so the last index written is 129, the end of
        // buffer.
        for (int i = 0; i < FCounter; ++i) buffer[bufpos++] = FValue;
        FValue = b;
        FCounter = 1;
        if (bufpos >= 129) {
          buffer[0] = 255;
          Put(buffer, 129);
          // A packet holds at most 128 literals. When two bytes were added at the limit, the
          // second one opens the next packet.
          if (bufpos == 130) {
            buffer[1] = buffer[129];
            bufpos = 2;
          } else {
            bufpos = 1;
          }
        }
      }
      break;
    default:  // inside a run
      if (b == FValue) {
        // 130 copies is the longest run a control byte can state; the next byte starts afresh from
        // state 0.
        if (++FCounter == 130) {
          PutRun();
          FState = 0;
        }
      } else {
        PutRun();
        FState = 2;
        FValue = b;
        FCounter = 1;
        bufpos = 1;
      }
      break;
  }
  return !failed_;
}

int64_t TRLEStream::Write(const void* buffer, int64_t count) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count && WriteOneByte(in[done])) ++done;
  return done;
}

int TRLEStream::Flush() {
  // Also the way out for a stream that reads, where bytecount stays 0. A coder that took no bytes
  // already has its correct header of 0.
  if (bytecount == 0) return failed_ ? -1 : 0;
  if (str == nullptr) return -1;
  if (FState == 1) {
    PutRun();
    FState = 0;
  } else if (FState == 2) {
    for (int i = 0; i < FCounter; ++i) buffer[bufpos++] = FValue;
    // The pending byte can bring the buffer to 129 literals, one more than a packet holds; the
    // last then goes out as a packet of its own.
    const uint8_t k = std::min<uint8_t>(bufpos, 129);
    buffer[0] = static_cast<uint8_t>(k + 126);
    Put(buffer, k);
    if (bufpos == 130) {
      const uint8_t single[2] = {128, buffer[129]};
      Put(single, 2);
    }
    bufpos = 1;
    FCounter = 0;
    FState = 0;
  }
  // The length goes back into the placeholder, low byte first. Returning to the end afterwards
  // lets further writes append, and a later Flush stores the new total.
  const int64_t end = str->Pos();
  if (str->Seek(headerPos_) != headerPos_) {
    failed_ = true;
  } else {
    const auto v = static_cast<uint32_t>(bytecount);
    const uint8_t header[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                               static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    Put(header, 4);
    if (str->Seek(end) != end) failed_ = true;
  }
  return failed_ ? -1 : 0;
}

int TRLEStream::Close() {
  // Has to come first, while str still points to an open stream. A borrowed stream is left open.
  int result = Flush();
  if (ownedStr_ && ownedStr_->Close() != 0) result = -1;
  ownedStr_.reset();
  str = nullptr;
  FSize = 0;
  FPos = -1;
  FState = 0;
  FCounter = 0;
  return result;
}

std::unique_ptr<TRLEStream> ReadRLEStream(TStream* source) {
  if (source == nullptr) return nullptr;
  auto stream = std::make_unique<TRLEStream>();
  stream->str = source;
  // Reading the length moves the source on by 4 bytes, so FStartPos must be taken after it.
  stream->FSize = source->ReadInt();
  stream->FStartPos = static_cast<int32_t>(source->Pos());
  return stream;
}

std::unique_ptr<TRLEStream> ReadRLEStream(const std::string& source) {
  TStreamPtr file = OpenGamePath(source);
  if (!file) return nullptr;
  auto stream = ReadRLEStream(file.get());
  // The move changes the owner and not the stream object, so str, set by the call above, stays
  // valid.
  stream->ownedStr_ = std::move(file);
  return stream;
}

std::unique_ptr<TRLEStream> WriteRLEStream(TStream* destination) {
  if (destination == nullptr) return nullptr;
  auto stream = std::make_unique<TRLEStream>();
  stream->str = destination;
  // Taken before the placeholder is written, so that coded data may begin in the middle of a
  // stream.
  stream->headerPos_ = destination->Pos();
  const uint8_t zero[4] = {};
  stream->Put(zero, 4);
  if (stream->failed_) return nullptr;
  return stream;
}

std::unique_ptr<TRLEStream> WriteRLEStream(const std::string& destination) {
  // Closing the coder puts the new file in place; until then the old one is untouched.
  TStreamPtr file = TFileReplacement::Open(destination);
  if (!file) return nullptr;
  auto stream = WriteRLEStream(file.get());
  if (!stream) return nullptr;
  stream->ownedStr_ = std::move(file);
  return stream;
}

// ---- flag-coded streams --------------------------------------------------------------

template <typename TUnit>
int64_t TFlagCodedStream<TUnit>::Read(void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  // FPos is not advanced here, unlike in TRLEStream::Read: ReadOneByte of these streams does it.
  int64_t done = 0;
  while (done < count && !Eof()) out[done++] = ReadOneByte();
  return done;
}

template <typename TUnit>
int TFlagCodedStream<TUnit>::Close() {
  if (ownedStr_) ownedStr_->Close();
  ownedStr_.reset();
  // With str null both Eof methods report the end, so a Read after Close delivers nothing.
  str = nullptr;
  FSize = 0;
  FPos = -1;
  FState = 0;
  return 0;
}

// The member definitions are visible in this source file alone, and rle.h declares these two
// instantiations extern, so they must be made here.
template class TFlagCodedStream<uint8_t>;
template class TFlagCodedStream<uint16_t>;

namespace {

// Reads the decoded length from `source` and gives back a stream that decodes what follows.
template <typename TFlagStream>
std::unique_ptr<TFlagStream> StartFlagCoded(TStream* source,
                                            decltype(TFlagStream::FlagValue) flag) {
  if (source == nullptr) return nullptr;
  auto stream = std::make_unique<TFlagStream>();
  stream->str = source;
  stream->FlagValue = flag;
  stream->FSize = source->ReadInt();
  return stream;
}

template <typename TFlagStream>
std::unique_ptr<TFlagStream> OpenFlagCoded(const std::string& path,
                                           decltype(TFlagStream::FlagValue) flag) {
  TStreamPtr file = OpenGamePath(path);
  if (!file) return nullptr;
  auto stream = StartFlagCoded<TFlagStream>(file.get(), flag);
  // The stream borrowed the file until now; OwnSource hands over the ownership and sets str to the
  // same object.
  stream->OwnSource(std::move(file));
  return stream;
}

}  // namespace

// ---- flag-byte coding ----------------------------------------------------------------

bool TRLEBStream::Eof() {
  if (str == nullptr || FPos >= FSize) return true;
  return FState == 0 && str->Eof();
}

uint8_t TRLEBStream::ReadOneByte() {
  uint8_t result;
  if (FState == 1) {
    result = FValue;
    if (--FCounter == 0) FState = 0;
  } else {
    FValue = str ? str->ReadByte() : 0;
    if (FValue == FlagValue && str) {
      // The count includes the copy returned now. A count of 3 leaves 2; a count of 0 wraps to
      // 255, which makes 256 copies in all. A count of 1 leaves FState at 0, and that is how the
      // flag byte itself can be coded as data.
      FCounter = static_cast<uint8_t>(str->ReadByte() - 1);
      if (FCounter > 0) FState = 1;
      FValue = str->ReadByte();
    }
    result = FValue;
  }
  ++FPos;
  return result;
}

std::unique_ptr<TRLEBStream> ReadRLEBStream(TStream* source, uint8_t flag) {
  return StartFlagCoded<TRLEBStream>(source, flag);
}

std::unique_ptr<TRLEBStream> ReadRLEBStream(const std::string& source, uint8_t flag) {
  return OpenFlagCoded<TRLEBStream>(source, flag);
}

// ---- flag-word coding ----------------------------------------------------------------

bool TRLEWStream::Eof() {
  if (str == nullptr || FPos >= FSize) return true;
  // The high byte of the current word is always still to come.
  return (FPos & 1) == 0 && FState == 0 && str->Eof();
}

uint8_t TRLEWStream::ReadOneByte() {
  uint8_t result;
  // The parity of FPos selects the half of the word, so FPos must advance by exactly 1 per byte
  // from 0.
  if ((FPos & 1) != 0) {
    result = static_cast<uint8_t>(FValue >> 8);
  } else {
    if (FState == 1) {
      // Counted down when a copy begins, so FState may already be 0 while the last copy's high
      // byte is still due.
      if (--FCounter == 0) FState = 0;
    } else {
      FValue = str ? str->ReadShort() : 0;
      if (FValue == FlagValue && str) {
        // A count of 0 wraps to 65535, for 65536 words in all.
        FCounter = static_cast<uint16_t>(str->ReadShort() - 1);
        if (FCounter > 0) FState = 1;
        FValue = str->ReadShort();
      }
    }
    result = static_cast<uint8_t>(FValue);
  }
  ++FPos;
  return result;
}

std::unique_ptr<TRLEWStream> ReadRLEWStream(TStream* source, uint16_t flag) {
  return StartFlagCoded<TRLEWStream>(source, flag);
}

std::unique_ptr<TRLEWStream> ReadRLEWStream(const std::string& source, uint16_t flag) {
  return OpenFlagCoded<TRLEWStream>(source, flag);
}

int DecodeRLEWFile(TStream* source, TStream* destination, uint16_t flag) {
  if (source == nullptr) return kRLEWNoSource;
  if (destination == nullptr) return kRLEWWriteFailed;
  const int64_t length = source->ReadInt();
  // Runs are written in pieces of this many words.
  constexpr int kChunkWords = 4096;
  std::vector<uint8_t> chunk;
  int64_t counter = 0;
  // A run is written whole even if it passes the length: with a length of 4, a first run of 5
  // words still writes 10 bytes. A length of 0 or less decodes nothing and counts as success.
  while (counter < length) {
    if (source->Eof()) return kRLEWSourceShort;
    const uint16_t w = source->ReadShort();
    uint32_t copies = 1;
    uint16_t value = w;
    if (w == flag) {
      copies = source->ReadShort();
      value = source->ReadShort();
    }
    // Here a count of 0 stands for no words, whereas TRLEWStream delivers 65536.
    if (copies == 0) continue;
    const size_t pieceWords = std::min<uint32_t>(copies, kChunkWords);
    chunk.resize(pieceWords * 2);
    for (size_t i = 0; i < pieceWords; ++i) {
      chunk[2 * i] = static_cast<uint8_t>(value);
      chunk[2 * i + 1] = static_cast<uint8_t>(value >> 8);
    }
    // The chunk is filled once and reused: 10000 copies go out as 4096, 4096 and 1808 words.
    while (copies > 0) {
      const uint32_t n = std::min<uint32_t>(copies, kChunkWords);
      if (destination->Write(chunk.data(), int64_t{n} * 2) != int64_t{n} * 2) {
        return kRLEWWriteFailed;
      }
      copies -= n;
      counter += int64_t{n} * 2;
    }
  }
  return kRLEWDecoded;
}

int DecodeRLEWFile(const std::string& source, const std::string& destination, uint16_t flag) {
  // The source is opened first, so a missing one leaves the destination untouched.
  TStreamPtr in = OpenGamePath(source);
  if (!in) return kRLEWNoSource;
  TStreamPtr out = TFileReplacement::Open(destination);
  if (!out) return kRLEWWriteFailed;
  int result = DecodeRLEWFile(in.get(), out.get(), flag);
  // Close must stay the left operand: it puts the new file in place and has to run for a short
  // source too, whose decoded part is kept. Its failure does not replace an earlier error code.
  if (out->Close() != 0 && result == kRLEWDecoded) result = kRLEWWriteFailed;
  in->Close();
  return result;
}

}  // namespace vantor
