/*
 * Checks three run-length codings: packets with a control byte, which can be written and read, and
 * the flag-byte and flag-word forms, which are only read. Coded data starts with a four-byte
 * little-endian length of the plain data. Small helpers build plain and coded bytes, Pack and
 * Unpack pass them through the packet streams, and the tests compare the result byte for byte.
 * DecodeRLEWFile, which decodes flag words from one stream or file to another, has rules of its
 * own for zero counts and for runs that pass the stated length.
 */
#include "codec/rle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/path.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes braced lists, so a test can write a header, packets and helper results side by side in
// file order.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Repeat(uint8_t value, size_t count) {
  return Bytes(count, value);
}

// Neighbouring bytes differ, so the coder finds no run in them. The values wrap after 0xFF, which
// the inputs longer than 256 bytes rely on.
Bytes Rising(uint8_t first, size_t count) {
  Bytes out;
  for (size_t i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(first + i));
  return out;
}

// Going through uint32_t gives negative lengths their two's complement bytes: -5 becomes FB FF FF
// FF.
Bytes Header(int32_t length) {
  const auto v = static_cast<uint32_t>(length);
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

Bytes Pack(const Bytes& plain) {
  TMemoryStream out;
  auto rle = WriteRLEStream(&out);
  EXPECT_NE(rle, nullptr);
  if (!rle) return {};
  EXPECT_EQ(rle->Write(plain.data(), static_cast<int64_t>(plain.size())),
            static_cast<int64_t>(plain.size()));
  // Close has to come before the bytes are taken: the last packet is held in the coder and the
  // header still says 0 until then. The borrowed stream itself stays usable afterwards.
  EXPECT_EQ(rle->Close(), 0);
  return out.TakeBytes();
}

// Reads a stream to its end one byte at a time through Read, as a consumer would.
template <typename S>
Bytes ReadToEnd(S& stream) {
  // The loop also ends on a short read, so a stream that never reports its end cannot hang the
  // test as long as it stops giving bytes.
  Bytes out;
  uint8_t b;
  while (!stream.Eof() && stream.Read(&b, 1) == 1) out.push_back(b);
  return out;
}

Bytes Unpack(const Bytes& coded) {
  TMemoryStream in(coded);
  auto rle = ReadRLEStream(&in);
  EXPECT_NE(rle, nullptr);
  if (!rle) return {};
  // Large block reads, as the tool does.
  Bytes out;
  uint8_t block[700];
  // A result of 0 or below ends the loop. Packets decode to at most 130 bytes, so one block spans
  // several of them and may end in the middle of one.
  for (int64_t n; (n = rle->Read(block, sizeof block)) > 0;)
    out.insert(out.end(), block, block + n);
  return out;
}

// ---- packet coding -------------------------------------------------------------------

struct TPacketCase {
  const char* what;
  Bytes plain;
  Bytes coded;  // after the header
};

// A control byte below 0x80 starts a run of control + 3 copies of the next byte, so 0x01 means 4
// and 0x7F means 130. From 0x80 up, (control & 0x7F) + 1 literal bytes follow, so 0x80 means 1 and
// 0xFF means 128. Runs start at three bytes, which is why 132 equal bytes become a run of 130 and
// then two literals.
std::vector<TPacketCase> PacketCases() {
  const uint8_t v = 0x5A;
  return {
      {"nothing", {}, {}},
      {"run of four then a single", {0x41, 0x41, 0x41, 0x41, 0x42}, {0x01, 0x41, 0x80, 0x42}},
      {"three literals", {0x41, 0x42, 0x43}, {0x82, 0x41, 0x42, 0x43}},
      {"a pair stays literal", {0x41, 0x41, 0x42}, {0x82, 0x41, 0x41, 0x42}},
      {"shortest run", {0x41, 0x41, 0x41}, {0x00, 0x41}},
      {"literals cut by a run", {0x41, 0x42, 0x43, 0x43, 0x43}, {0x81, 0x41, 0x42, 0x00, 0x43}},
      {"run then pair", {0x41, 0x41, 0x41, 0x42, 0x42}, {0x00, 0x41, 0x81, 0x42, 0x42}},
      {"130 equal bytes", Repeat(v, 130), {0x7F, v}},
      {"131 equal bytes", Repeat(v, 131), {0x7F, v, 0x80, v}},
      {"132 equal bytes", Repeat(v, 132), {0x7F, v, 0x81, v, v}},
      {"129 rising bytes", Rising(0, 129), Concat({{0xFF}, Rising(0, 128), {0x80, 0x80}})},
      // 127 literals then a pair: the pair's second byte spills into the next packet.
      {"pair across the 128 literal cut", Concat({Rising(0, 127), {0xF0, 0xF0, 0xF1}}),
       Concat({{0xFF}, Rising(0, 127), {0xF0, 0x81, 0xF0, 0xF1}})},
      {"pair across the cut at the end", Concat({Rising(0, 127), {0xF0, 0xF0}}),
       Concat({{0xFF}, Rising(0, 127), {0xF0, 0x80, 0xF0}})},
  };
}

TEST(RLEStreamPacketCoding, WritesTheExpectedPacketsAndReadsThemBack) {
  for (const TPacketCase& c : PacketCases()) {
    SCOPED_TRACE(c.what);
    const Bytes coded = Pack(c.plain);
    EXPECT_EQ(coded, Concat({Header(static_cast<int32_t>(c.plain.size())), c.coded}));

    TMemoryStream in(coded);
    auto rle = ReadRLEStream(&in);
    ASSERT_NE(rle, nullptr);
    EXPECT_EQ(rle->FSize, static_cast<int32_t>(c.plain.size()));
    // Decoded data begins after the four header bytes.
    EXPECT_EQ(rle->FStartPos, 4);
    EXPECT_EQ(ReadToEnd(*rle), c.plain);
    // The position counts decoded bytes, not the coded bytes used up.
    EXPECT_EQ(rle->Pos(), static_cast<int64_t>(c.plain.size()));
    EXPECT_TRUE(rle->Eof());
  }
}

// The checksum adds up the plain bytes: 4 * 65 + 66 = 326. After the second write the sum is
// 76826, which leaves 11290 once wrapped to 16 bits.
TEST(RLEStreamPacketCoding, CountsBytesAndChecksum) {
  TMemoryStream out;
  auto rle = WriteRLEStream(&out);
  ASSERT_NE(rle, nullptr);
  const Bytes plain = {0x41, 0x41, 0x41, 0x41, 0x42};
  rle->WriteBytes(plain);
  EXPECT_EQ(rle->bytecount, 5);
  EXPECT_EQ(rle->CheckSum, 326);
  // The checksum wraps at 65536: 300 bytes of 0xFF sum to 76500.
  rle->WriteBytes(Repeat(0xFF, 300));
  EXPECT_EQ(rle->bytecount, 305);
  EXPECT_EQ(rle->CheckSum, (326 + 76500) % 65536);
  EXPECT_EQ(rle->Pos(), 0);  // writing leaves the position alone
}

TEST(RLEStreamPacketCoding, FlushCompletesTheFileAndWritingGoesOn) {
  TMemoryStream out;
  auto rle = WriteRLEStream(&out);
  ASSERT_NE(rle, nullptr);
  rle->WriteBytes(Bytes{0x41, 0x41, 0x41, 0x41});
  EXPECT_EQ(out.Bytes(), Header(0));  // the run is still held in the coder
  // Flush must both write out the held run and go back to put the new length in the header, then
  // return to the end so that writing can go on.
  EXPECT_EQ(rle->Flush(), 0);
  EXPECT_EQ(out.Bytes(), Concat({Header(4), {0x01, 0x41}}));

  rle->WriteBytes(Bytes{0x41, 0x41, 0x41, 0x41, 0x42});
  EXPECT_EQ(rle->Close(), 0);
  // A run does not continue across a flush: the eight equal bytes stay two packets of four instead
  // of one packet with control byte 0x05. The header counts all nine bytes.
  EXPECT_EQ(out.Bytes(), Concat({Header(9), {0x01, 0x41, 0x01, 0x41, 0x80, 0x42}}));
  EXPECT_EQ(Unpack(out.Bytes()), Concat({Repeat(0x41, 8), {0x42}}));
  // A closed stream reports size 0 and position -1.
  EXPECT_EQ(rle->Size(), 0);
  EXPECT_EQ(rle->Pos(), -1);
}

TEST(RLEStreamPacketCoding, HeaderGoesWhereTheBorrowedStreamStood) {
  TMemoryStream out(Bytes{0xEE, 0xEE});
  // The length is filled in at the end, so the writer has to remember its starting offset; going
  // back to 0 instead would overwrite the two bytes already there.
  out.Seek(2);
  auto rle = WriteRLEStream(&out);
  ASSERT_NE(rle, nullptr);
  rle->WriteBytes(Bytes{0x41, 0x42, 0x43});
  ASSERT_EQ(rle->Close(), 0);
  EXPECT_EQ(out.Bytes(), Concat({{0xEE, 0xEE}, Header(3), {0x82, 0x41, 0x42, 0x43}}));
}

TEST(RLEStreamPacketCoding, FilesByPath) {
  const fixtures::TTempFolder temp;
  const std::string path = temp.File("empty.rle");
  {
    // Closing without a write still leaves a valid file: a header of 0 and no packets.
    auto rle = WriteRLEStream(path);
    ASSERT_NE(rle, nullptr);
    EXPECT_EQ(rle->Close(), 0);
  }
  Bytes bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, Header(0));

  const std::string full = temp.File("full.rle");
  {
    auto rle = WriteRLEStream(full);
    ASSERT_NE(rle, nullptr);
    rle->WriteBytes(Repeat(7, 1000));
    EXPECT_EQ(rle->Close(), 0);
  }
  auto back = ReadRLEStream(full);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ReadToEnd(*back), Repeat(7, 1000));

  EXPECT_EQ(ReadRLEStream(temp.File("missing.rle")), nullptr);
  EXPECT_EQ(WriteRLEStream(temp.File("no-such-folder/x.rle")), nullptr);
  EXPECT_EQ(ReadRLEStream(static_cast<TStream*>(nullptr)), nullptr);
  EXPECT_EQ(WriteRLEStream(static_cast<TStream*>(nullptr)), nullptr);
}

TEST(RLEStreamReading, TypedReadsTakeDecodedBytes) {
  // 01 02 as literals, then a run of three 0xAB, then literals 10 20.
  TMemoryStream in(Concat({Header(7), {0x81, 0x01, 0x02, 0x00, 0xAB, 0x81, 0x10, 0x20}}));
  auto rle = ReadRLEStream(&in);
  ASSERT_NE(rle, nullptr);
  // Typed reads ignore packet borders. The short takes literals 01 02, low byte first; the next
  // four bytes are the whole run and the first byte of the last packet, AB AB AB 10, which gives
  // 0x10ABABAB.
  EXPECT_EQ(rle->ReadShort(), 0x0201);
  EXPECT_EQ(rle->ReadUInt(), 0x10ABABABu);
  EXPECT_EQ(rle->ReadByte(), 0x20);
  EXPECT_TRUE(rle->Eof());
  EXPECT_EQ(rle->ReadShort(), 0);  // past the end: zeros
  EXPECT_EQ(rle->Pos(), 7);
}

// A stated length can cut a packet short, but a packet the data cuts short is filled up with
// zeros. Control byte 0x83 promises four literals, so with one present three zeros follow; 0x05
// promises eight copies, and its missing value reads as 0. Decoding then stops, however much the
// header still asks for.
TEST(RLEStreamReading, StopsAtTheStatedLengthOrTheEndOfTheData) {
  struct TCase {
    const char* what;
    Bytes coded;
    Bytes expected;
  };
  const TCase cases[] = {
      {"header shorter than the data", Concat({Header(2), {0x00, 0x41}}), {0x41, 0x41}},
      {"header longer than the data", Concat({Header(100), {0x00, 0x41}}), {0x41, 0x41, 0x41}},
      {"cut inside a literal packet", Concat({Header(100), {0x83, 0x01}}), {0x01, 0, 0, 0}},
      {"cut after a run's control byte", Concat({Header(100), {0x05}}), Repeat(0, 8)},
      {"negative header", Concat({Header(-5), {0x00, 0x41}}), {}},
      {"header only", Header(2000000000), {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream in(c.coded);
    auto rle = ReadRLEStream(&in);
    ASSERT_NE(rle, nullptr);
    EXPECT_EQ(ReadToEnd(*rle), c.expected);
    // Block reads agree with byte-by-byte ones.
    EXPECT_EQ(Unpack(c.coded), c.expected);
  }
}

// ---- the streams that cannot seek or write ------------------------------------------

TEST(RLEStreams, SeekIsRefusedAndThePositionStays) {
  const Bytes coded = Concat({Header(3), {0x00, 0x41}});
  TMemoryStream a(coded), b(coded), c(coded);
  auto packet = ReadRLEStream(&a);
  auto flagBytes = ReadRLEBStream(&b, 0xFE);
  auto flagWords = ReadRLEWStream(&c, 0xFEFE);
  TStream* streams[] = {packet.get(), flagBytes.get(), flagWords.get()};
  for (TStream* s : streams) {
    ASSERT_NE(s, nullptr);
    // One byte is read first so that the position, 1, differs from both seek targets; a seek that
    // moved before refusing would show.
    s->ReadByte();
    EXPECT_EQ(s->Seek(0), -1);
    EXPECT_EQ(s->Seek(2), -1);
    EXPECT_EQ(s->Pos(), 1);
  }
}

TEST(RLEStreams, FlagCodedStreamsDoNotWrite) {
  TMemoryStream a(Header(0)), b(Header(0));
  auto flagBytes = ReadRLEBStream(&a, 0xFE);
  auto flagWords = ReadRLEWStream(&b, 0xFEFE);
  TStream* streams[] = {flagBytes.get(), flagWords.get()};
  for (TStream* s : streams) {
    ASSERT_NE(s, nullptr);
    // A block write reports 0 bytes taken, while the typed writers, having no count to return,
    // throw. Flush still succeeds because there is nothing to write out.
    const uint8_t data[2] = {1, 2};
    EXPECT_EQ(s->Write(data, 2), 0);
    EXPECT_THROW(s->WriteByte(1), TStreamWriteError);
    EXPECT_THROW(s->WriteInt(1), TStreamWriteError);
    EXPECT_EQ(s->Flush(), 0);
  }
  EXPECT_EQ(a.Bytes(), Header(0));
  EXPECT_EQ(b.Bytes(), Header(0));
}

// ---- flag-byte coding ----------------------------------------------------------------

TEST(RLEBStream, DecodesTokensAndRuns) {
  // A token is the flag, a count and a value, and any other byte stands for itself. Since the flag
  // cannot stand for itself, it is coded as a run of one: f, 1, f. Count 0 means 256, as a run of
  // none would be of no use.
  const uint8_t f = 0xFE;
  struct TCase {
    const char* what;
    int32_t size;
    Bytes data;
    Bytes expected;
  };
  const TCase cases[] = {
      {"plain bytes", 3, {1, 2, 3}, {1, 2, 3}},
      {"count 3", 5, {1, f, 3, 0x77, 2}, {1, 0x77, 0x77, 0x77, 2}},
      {"count 1 codes the flag itself", 3, {1, f, 1, f, 2}, {1, f, 2}},
      {"count 0 is 256 copies", 258, {f, 0, 0x55, 9, 8}, Concat({Repeat(0x55, 256), {9, 8}})},
      {"stated length cuts a run", 100, {f, 0, 0x55}, Repeat(0x55, 100)},
      {"two runs back to back", 5, {f, 2, 1, f, 3, 2}, {1, 1, 2, 2, 2}},
      // The data runs out before the stated length: no zeros are made up beyond it.
      {"source ends early", 1000, {1, 2}, {1, 2}},
      {"truncated token", 1000, {f, 4}, {0, 0, 0, 0}},
  };
  // The end is reached either at the stated length or when the source runs out, so a length of
  // 1000 over two plain bytes ends at position 2. A token whose value is missing still gives its
  // full count of zeros.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream in(Concat({Header(c.size), c.data}));
    auto rle = ReadRLEBStream(&in, f);
    ASSERT_NE(rle, nullptr);
    EXPECT_EQ(rle->FlagValue, f);
    EXPECT_EQ(rle->FSize, c.size);
    EXPECT_EQ(ReadToEnd(*rle), c.expected);
    EXPECT_EQ(rle->Pos(), static_cast<int64_t>(c.expected.size()));
    EXPECT_TRUE(rle->Eof());
  }
}

TEST(RLEBStream, ReadsThroughTypedReadersAndByPath) {
  const fixtures::TTempFolder temp;
  const std::string path = temp.File("flag.rleb");
  // With flag 0 the bytes 00 04 CD are four copies of CD. Together with 01 02 they fill the stated
  // six bytes, so the final 09 is not reached.
  ASSERT_TRUE(WriteWholeFile(path, Concat({Header(6), {0x01, 0x02, 0x00, 0x04, 0xCD, 0x09}})));
  auto rle = ReadRLEBStream(path, 0x00);
  ASSERT_NE(rle, nullptr);
  EXPECT_EQ(rle->ReadShort(), 0x0201);
  EXPECT_EQ(rle->ReadInt(), static_cast<int32_t>(0xCDCDCDCD));
  EXPECT_TRUE(rle->Eof());
  EXPECT_EQ(rle->Close(), 0);
  EXPECT_EQ(rle->Pos(), -1);
  EXPECT_TRUE(rle->Eof());
  EXPECT_EQ(ReadRLEBStream(temp.File("missing.rleb"), 0), nullptr);
  EXPECT_EQ(ReadRLEBStream(static_cast<TStream*>(nullptr), 0), nullptr);
}

// ---- flag-word coding ----------------------------------------------------------------

Bytes Words(std::initializer_list<uint16_t> words) {
  // Low byte first, so 0x1234 becomes 34 12.
  Bytes out;
  for (uint16_t w : words) {
    out.push_back(static_cast<uint8_t>(w));
    out.push_back(static_cast<uint8_t>(w >> 8));
  }
  return out;
}

TEST(RLEWStream, DecodesWordsLowByteFirst) {
  // Flag, count and value are 16-bit words here, but the stated length is in bytes: one plain word
  // and a run of two make 6. An odd length stops after the low byte of a word, while an odd source
  // has its missing high byte read as 0.
  const uint16_t f = 0xFEFE;
  struct TCase {
    const char* what;
    int32_t size;
    Bytes data;
    Bytes expected;
  };
  const TCase cases[] = {
      {"plain word then a run of two",
       6,
       Words({0x1234, f, 2, 0x00AB}),
       {0x34, 0x12, 0xAB, 0x00, 0xAB, 0x00}},
      {"count 1", 2, Words({f, 1, f}), {0xFE, 0xFE}},
      {"count 3", 6, Words({f, 3, 0x0102}), {2, 1, 2, 1, 2, 1}},
      {"odd stated length ends on a low byte", 3, Words({0x1122, 0x3344}), {0x22, 0x11, 0x44}},
      {"source ends early", 1000, Words({0x1122}), {0x22, 0x11}},
      {"odd source length", 1000, {0x22, 0x11, 0x33}, {0x22, 0x11, 0x33, 0x00}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream in(Concat({Header(c.size), c.data}));
    auto rle = ReadRLEWStream(&in, f);
    ASSERT_NE(rle, nullptr);
    EXPECT_EQ(ReadToEnd(*rle), c.expected);
    EXPECT_EQ(rle->Pos(), static_cast<int64_t>(c.expected.size()));
  }
}

TEST(RLEWStream, CountZeroRepeats65536Times) {
  const uint16_t f = 0xABCD;
  TMemoryStream in(Concat({Header(2 * 65536 + 2), Words({f, 0, 0x0102, 0x0304})}));
  auto rle = ReadRLEWStream(&in, f);
  ASSERT_NE(rle, nullptr);
  // The buffer is 10 bytes larger than the stated 131074, so the returned count shows that the
  // read stops at the length and not at the end of the buffer.
  Bytes out(2 * 65536 + 10);
  out.resize(static_cast<size_t>(rle->Read(out.data(), static_cast<int64_t>(out.size()))));
  ASSERT_EQ(out.size(), 2u * 65536 + 2);
  for (size_t i = 0; i < 2 * 65536; i += 2) {
    ASSERT_EQ(out[i], 0x02) << i;
    ASSERT_EQ(out[i + 1], 0x01) << i;
  }
  EXPECT_EQ(out[2 * 65536], 0x04);
  EXPECT_EQ(out[2 * 65536 + 1], 0x03);
  EXPECT_TRUE(rle->Eof());
}

TEST(RLEWStream, ByPathAndTypedReads) {
  const fixtures::TTempFolder temp;
  const std::string path = temp.File("flag.rlew");
  ASSERT_TRUE(WriteWholeFile(path, Concat({Header(4), Words({0x0201, 0x0403})})));
  auto rle = ReadRLEWStream(path, 0xFFFF);
  ASSERT_NE(rle, nullptr);
  EXPECT_EQ(rle->ReadInt(), 0x04030201);
  EXPECT_EQ(ReadRLEWStream(temp.File("missing.rlew"), 0), nullptr);
}

// ---- DecodeRLEWFile ------------------------------------------------------------------

TEST(DecodeRLEWFile, DecodesIntoAPlainFile) {
  // Unlike RLEWStream, this decoder writes nothing for count 0 and does not cut a run at the
  // stated length: a run of three words with length 2 gives all 6 bytes. The length is only
  // checked between tokens. When the source ends first, the words already decoded stay in the
  // output and the result is kRLEWSourceShort.
  const uint16_t f = 0xFEFE;
  struct TCase {
    const char* what;
    Bytes coded;
    int result;
    Bytes expected;
  };
  const TCase cases[] = {
      {"plain and a run", Concat({Header(8), Words({0x1234, f, 3, 0x00AB})}), kRLEWDecoded,
       Concat({Words({0x1234, 0xAB, 0xAB, 0xAB})})},
      {"count 0 writes nothing", Concat({Header(4), Words({f, 0, 0x7777, 0x1111, 0x2222})}),
       kRLEWDecoded, Words({0x1111, 0x2222})},
      {"a run is written whole past the length", Concat({Header(2), Words({f, 3, 0x0505})}),
       kRLEWDecoded, Words({0x0505, 0x0505, 0x0505})},
      {"length reached leaves the rest", Concat({Header(2), Words({0x0101, 0x0202})}), kRLEWDecoded,
       Words({0x0101})},
      {"source shorter than the length",
       Concat({Header(0x7FFFFFFF), {1, 2, 3, 4, 5, 6}}),
       kRLEWSourceShort,
       {1, 2, 3, 4, 5, 6}},
      {"header of 2^31 reads as negative",
       Concat({Header(INT32_MIN), {1, 2, 3, 4, 5, 6}}),
       kRLEWDecoded,
       {}},
      {"empty source", {}, kRLEWDecoded, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream in(c.coded), out;
    EXPECT_EQ(DecodeRLEWFile(&in, &out, f), c.result);
    EXPECT_EQ(out.Bytes(), c.expected);
  }
}

TEST(DecodeRLEWFile, ByPath) {
  const fixtures::TTempFolder temp;
  const std::string in = temp.File("in.rlew");
  const std::string out = temp.File("out.raw");
  ASSERT_TRUE(WriteWholeFile(in, Concat({Header(4), Words({0xFFFF, 2, 0x4142})})));
  EXPECT_EQ(DecodeRLEWFile(in, out, 0xFFFF), kRLEWDecoded);
  Bytes bytes;
  ASSERT_TRUE(ReadWholeFile(out, bytes));
  EXPECT_EQ(bytes, Words({0x4142, 0x4142}));
  // Without this the leftover output would hide whether the failed call below creates the file.
  std::remove(out.c_str());

  // A source that cannot be opened leaves the destination unmade.
  EXPECT_EQ(DecodeRLEWFile(temp.File("missing.rlew"), out, 0), kRLEWNoSource);
  EXPECT_EQ(FileType(out), TFileType::None);
  // The source opens here, so the failure can only come from the destination and has its own
  // result code.
  EXPECT_EQ(DecodeRLEWFile(in, temp.File("no-such-folder/out.raw"), 0), kRLEWWriteFailed);
}

// ---- round trip ----------------------------------------------------------------------

TEST(RLEStreamRoundTrip, UnpackOfPackGivesTheBytesBack) {
  // 0x80 is also the smallest literal control byte, so inputs made of it would expose a decoder
  // that mixes up data and control bytes.
  std::vector<Bytes> inputs = {{}, {0}, {0xFF}, {0x80}, {0x80, 0x80}};
  // The sizes surround the limits: 3 for the shortest run, 128 for a full literal packet, 130 for
  // a full run and 260 for two of them.
  for (size_t n : {1, 2, 3, 4, 5, 127, 128, 129, 130, 131, 132, 133, 258, 259, 260, 261, 262}) {
    inputs.push_back(Repeat(0x80, n));
    inputs.push_back(Concat({{1}, Repeat(0x80, n), {2}}));
    inputs.push_back(Rising(0, n));
  }
  for (size_t n : {126, 127, 128, 129, 130, 131, 255, 256, 257}) {
    // Literal stretches of n bytes ending in runs of 1 to 3.
    for (size_t run = 1; run <= 3; ++run) {
      inputs.push_back(Concat({Rising(0, n), Repeat(0xEE, run), Rising(0x40, 3)}));
    }
  }
  Bytes alternating, pairs, runsOf1To3;
  for (int i = 0; i < 1000; ++i) {
    alternating.push_back(i % 2 ? 0xAA : 0x55);
    pairs.push_back(static_cast<uint8_t>(i / 2));
    // Gives run lengths of 1, 2 and 3 in turn, so the coder keeps switching between literals and
    // runs.
    for (int k = 0; k <= i % 3; ++k) runsOf1To3.push_back(static_cast<uint8_t>(i));
  }
  inputs.push_back(alternating);
  inputs.push_back(pairs);
  inputs.push_back(runsOf1To3);

  // The fixed seed gives the same inputs each time, so a failure can be repeated.
  std::mt19937 random(12345);
  for (int i = 0; i < 300; ++i) {
    Bytes x(random() % 2000);
    const unsigned alphabet = 1 + random() % 4;  // few symbols make runs likely
    // Odd rounds draw from one to four symbols and even rounds from all 256 byte values, which
    // covers data rich in runs and data nearly without them.
    for (uint8_t& b : x) b = static_cast<uint8_t>(i % 2 ? random() % alphabet : random());
    inputs.push_back(std::move(x));
  }

  for (const Bytes& x : inputs) {
    const Bytes coded = Pack(x);
    ASSERT_EQ(Unpack(coded), x) << "input of " << x.size() << " bytes";
    // The coded bytes are decoded a second time in single-byte reads, since block reads alone
    // would not show state lost between calls inside a packet.
    TMemoryStream in(coded);
    auto rle = ReadRLEStream(&in);
    ASSERT_EQ(ReadToEnd(*rle), x) << "input of " << x.size() << " bytes, byte by byte";
  }
}

}  // namespace
}  // namespace vantor
