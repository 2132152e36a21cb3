/*
 * Checks byte streams held in memory, backed by files and cut to a window of another stream. They
 * are held to the same rules: a position stays between 0 and the size, and reads past the end
 * yield zeros or fewer bytes, not errors. File tests write through TFileReplacement or
 * WriteWholeFile, then read the result back from the same path. A TFileReplacement is closed
 * before its path is opened for reading. Position-dependent pattern bytes show where a read really
 * began.
 */
#include "platform/stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

// Byte i of the test files: not periodic in 256, so that a misplaced read shows.
uint8_t PatternByte(size_t i) {
  // i * 7 alone repeats every 256 bytes; i / 251 shifts it by one every 251. Byte 0 is 0, while
  // byte 256 is (1792 + 1) & 0xFF = 1.
  return static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
}

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = PatternByte(i);
  return bytes;
}

TEST(MemoryStream, TypedReadsAreLittleEndianAndZeroPastTheEnd) {
  TMemoryStream s(std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x05});
  EXPECT_EQ(s.ReadShort(), 0x0201);
  EXPECT_EQ(s.ReadShort(), 0x0403);
  EXPECT_EQ(s.ReadShort(), 0x0005);  // the missing high byte reads as 0
  EXPECT_TRUE(s.Eof());
  EXPECT_EQ(s.ReadInt(), 0);
}

TEST(MemoryStream, WritersAndReadersRoundTrip) {
  TMemoryStream s;
  s.WriteByte(0xFE);
  s.WriteShort(0xBEEF);
  s.WriteInt(-2);
  s.WriteLong(0x0123456789ABCDEFull);
  s.WriteString("A1.MNI");
  // The 6 shows that WriteString stores just the characters, with neither a length nor a closing
  // zero.
  EXPECT_EQ(s.Size(), 1 + 2 + 4 + 8 + 6);
  EXPECT_EQ(s.Seek(0), 0);
  EXPECT_EQ(s.ReadByte(), 0xFE);
  EXPECT_EQ(s.ReadShort(), 0xBEEF);
  EXPECT_EQ(s.ReadInt(), -2);
  EXPECT_EQ(s.ReadLong(), 0x0123456789ABCDEFull);
  // Six bytes remain of the eight asked for, so two zeros fill the rest. The explicit length 8
  // keeps them in the expected string.
  EXPECT_EQ(s.ReadString(8), std::string("A1.MNI\0\0", 8));
}

TEST(MemoryStream, SeekClampsAndHugeByteCountsTakeOnlyWhatIsThere) {
  TMemoryStream s(Pattern(10));
  EXPECT_EQ(s.Seek(100), 10);
  EXPECT_EQ(s.Seek(-5), 0);
  std::vector<uint8_t> out;
  s.Seek(4);
  s.ReadBytes(out, int64_t{1} << 40);  // a count from damaged data must not be allocated
  EXPECT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0], PatternByte(4));
  // out still holds six bytes here, so a negative count must empty it, not merely leave it alone.
  s.ReadBytes(out, -3);
  EXPECT_TRUE(out.empty());
}

TEST(FileStream, WriteThenReadBackAcrossTheBufferBoundary) {
  const fixtures::TTempFolder dir;
  const std::string path = dir.File("data.bin");
  const std::vector<uint8_t> bytes = Pattern(200000);
  {
    auto w = TFileReplacement::Open(path);
    ASSERT_TRUE(w);
    // Uneven pieces, so that writes straddle the buffer's end.
    size_t at = 0;
    // Pieces run 1, 4, 13, 40 and so on. The one of 88573 bytes covers 44281 to 132854, crossing
    // both 65536 and 131072; the last is cut to the 67146 bytes left.
    for (size_t piece = 1; at < bytes.size(); piece = piece * 3 + 1) {
      const size_t n = std::min(piece, bytes.size() - at);
      w->WriteBytes({bytes.data() + at, n});
      at += n;
    }
    EXPECT_EQ(w->Size(), 200000);
    EXPECT_EQ(w->Close(), 0);
  }
  auto r = OpenRead(path);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Size(), 200000);
  // A 32-bit value whose bytes lie on both sides of 65536.
  EXPECT_EQ(r->Seek(65534), 65534);
  // The bytes are F7, FE, 05, 0C, so want is 0x0C05FEF7. The top byte is widened to uint32_t
  // first, since a shift by 24 as int could reach the sign bit.
  const uint32_t want = PatternByte(65534) | (PatternByte(65535) << 8) |
                        (PatternByte(65536) << 16) | (uint32_t{PatternByte(65537)} << 24);
  EXPECT_EQ(r->ReadUInt(), want);
  EXPECT_EQ(r->Pos(), 65538);
  // Byte by byte over the next boundary.
  r->Seek(131070);
  for (size_t i = 131070; i < 131076; ++i) EXPECT_EQ(r->ReadByte(), PatternByte(i)) << i;
  // A read larger than the buffer, from an odd place, then a small one after it.
  r->Seek(3);
  std::vector<uint8_t> big;
  r->ReadBytes(big, 150000);
  ASSERT_EQ(big.size(), 150000u);
  EXPECT_TRUE(std::equal(big.begin(), big.end(), bytes.begin() + 3));
  // The large read must leave the position at 3 + 150000.
  EXPECT_EQ(r->ReadByte(), PatternByte(150003));
  // Back into what was read before.
  r->Seek(10);
  EXPECT_EQ(r->ReadByte(), PatternByte(10));
}

TEST(FileStream, SeekClampsToTheEndAndReadsPastItGiveZero) {
  const fixtures::TTempFolder dir;
  const std::string path = dir.File("short.bin");
  ASSERT_TRUE(WriteWholeFile(path, Pattern(5)));
  auto r = OpenRead(path);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Seek(1000), 5);
  EXPECT_TRUE(r->Eof());
  EXPECT_EQ(r->ReadInt(), 0);
  r->Seek(3);
  // Two bytes remain, 21 and 28, so the value is 21 + 28 * 256 = 7189 with the upper half zero.
  EXPECT_EQ(r->ReadInt(), PatternByte(3) | (PatternByte(4) << 8));
  uint8_t buffer[8];
  EXPECT_EQ(r->Read(buffer, 8), 0);
}

TEST(FileStream, WritingSeekStaysInsideTheFile) {
  const fixtures::TTempFolder dir;
  const std::string path = dir.File("w.bin");
  {
    auto w = TFileReplacement::Open(path);
    ASSERT_TRUE(w);
    w->WriteString("abcdef");
    EXPECT_EQ(w->Seek(2), 2);
    w->WriteString("XY");
    // After "XY" the position is 4, so this seek moves on to the end and "!" is appended rather
    // than replacing "e".
    EXPECT_EQ(w->Seek(1000), 6);  // past the end: clamped, no hole
    w->WriteString("!");
    EXPECT_EQ(w->Close(), 0);
  }
  std::vector<uint8_t> back;
  ASSERT_TRUE(ReadWholeFile(path, back));
  EXPECT_EQ(std::string(back.begin(), back.end()), "abXYef!");
}

TEST(FileStream, OpeningWhatIsNotAFileGivesNoStream) {
  const fixtures::TTempFolder dir;
  EXPECT_FALSE(OpenRead(dir.File("missing")));
  EXPECT_FALSE(OpenRead(dir.File("")));  // the folder itself
  EXPECT_FALSE(OpenRead(""));
  // A pipe nobody writes to: refused at once instead of waited on.
  const std::string pipe = dir.File("pipe");
  // Mode 0600 lets the owner read the pipe, so permissions are not what makes the open fail.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(OpenRead(pipe));
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(ReadWholeFile(pipe, bytes));
  EXPECT_FALSE(TFileReplacement::Open(dir.File("no/such/folder/file")));
  std::vector<uint8_t> out;
  EXPECT_FALSE(ReadWholeFile(dir.File("missing"), out));
}

TEST(FileStream, ReadingStreamDoesNotWriteAndWritingStreamDoesNotRead) {
  const fixtures::TTempFolder dir;
  const std::string path = dir.File("x.bin");
  ASSERT_TRUE(WriteWholeFile(path, Pattern(4)));
  auto r = OpenRead(path);
  // Write reports the refusal as a count of 0, whereas WriteByte throws.
  EXPECT_EQ(r->Write("zz", 2), 0);
  EXPECT_THROW(r->WriteByte(1), TStreamWriteError);
  auto w = TFileReplacement::Open(dir.File("y.bin"));
  uint8_t b = 7;
  EXPECT_EQ(w->Read(&b, 1), 0);
}

TEST(WindowStream, IsCutToTheBytesTheStreamBeneathHolds) {
  const struct {
    int64_t start;
    int64_t size;
    std::string bytes;
  } cases[] = {{2, 3, "cde"}, {4, 10, "ef"}, {9, 2, ""}, {-3, 2, "ab"}, {1, -1, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.size));
    TWindowStream window(
        std::make_unique<TMemoryStream>(std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}),
        c.start, c.size);
    EXPECT_EQ(window.Size(), static_cast<int64_t>(c.bytes.size()));
    std::vector<uint8_t> read;
    window.ReadBytes(read, 100);
    EXPECT_EQ(std::string(read.begin(), read.end()), c.bytes);
    // Every byte again after a seek back.
    EXPECT_EQ(window.Seek(0), 0);
    window.ReadBytes(read, 100);
    EXPECT_EQ(std::string(read.begin(), read.end()), c.bytes);
  }
}

}  // namespace
}  // namespace vantor
