// The tool's rle, picture, pics-index and planes commands, run on files made here.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/tool_commands.h"
#include "codec/converters.h"
#include "codec/planes_encoder.h"
#include "codec/rle.h"
#include "graphics/planar.h"
#include "platform/path.h"
#include "platform/png.h"
#include "platform/stream.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;

// Holds what one command call left behind: its return value and the text it sent to each stream.
// The tests compare status 0 for success, 1 for a failed run and 2 for arguments the command
// rejects.
struct TRun {
  int status;
  std::string out;
  std::string err;
};

// GoogleTest builds a new fixture object for each test, so every test starts with its own temp_.
// Names passed to File and Write are resolved through that member, which keeps the paths in the
// tests relative and short.
class ToolCodec : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return temp_.File(name); }

  std::string Write(const std::string& name, const Bytes& bytes) const {
    return temp_.Write(name, bytes);
  }

  // Uses EXPECT rather than ASSERT because a fatal assertion cannot be used in a function that
  // returns a value. A failed read is therefore recorded with its path and the caller goes on with
  // whatever bytes holds.
  static Bytes Read(const std::string& path) {
    Bytes bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
  }

  // Calls the command function directly in this process, so args holds only what follows the
  // command's name. GoogleTest allows one capturer per stream at a time, so both captures have to
  // be ended here before Run can be called again.
  TRun Run(int (*command)(const TToolContext&), std::vector<std::string> args) const {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = command(TToolContext{std::move(args), temp_.Path(), {}});
    TRun run{status, ::testing::internal::GetCapturedStdout(), ""};
    run.err = ::testing::internal::GetCapturedStderr();
    return run;
  }

  fixtures::TTempFolder temp_;
};

// Builds a length field of four bytes, low byte first: 5 becomes 05 00 00 00. The cast to unsigned
// comes first so that the shifts bring in zeros for a negative length too.
Bytes Header(int32_t length) {
  const auto v = static_cast<uint32_t>(length);
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// ---- rle -----------------------------------------------------------------------------

TEST_F(ToolCodec, RlePackAndUnpack) {
  const std::string plain = Write("plain.bin", {0x41, 0x41, 0x41, 0x41, 0x42});
  ASSERT_EQ(Run(CmdRle, {"pack", plain, File("packed.rle")}).status, 0);
  // The header states the unpacked size, 5. The pair 01 41 stands for the four equal bytes and 80
  // 42 for the single byte after them; in RleErrors the pair 00 41 gives three bytes, so a run's
  // code is its length minus 3.
  EXPECT_EQ(Read(File("packed.rle")), Concat({Header(5), {0x01, 0x41, 0x80, 0x42}}));
  ASSERT_EQ(Run(CmdRle, {"unpack", File("packed.rle"), File("back.bin")}).status, 0);
  EXPECT_EQ(Read(File("back.bin")), Read(plain));

  // A large file crosses the tool's 64 KiB blocks.
  Bytes big;
  // Makes runs of seven equal bytes. 65536 is not a multiple of 7, so the first block boundary
  // falls inside a run, two bytes after its start at 65534, and 200000 bytes reach into a fourth
  // block.
  for (int i = 0; i < 200000; ++i) big.push_back(static_cast<uint8_t>((i / 7) % 5));
  const std::string bigPath = Write("big.bin", big);
  ASSERT_EQ(Run(CmdRle, {"pack", bigPath, File("big.rle")}).status, 0);
  ASSERT_EQ(Run(CmdRle, {"unpack", File("big.rle"), File("big.out")}).status, 0);
  EXPECT_EQ(Read(File("big.out")), big);
}

TEST_F(ToolCodec, RleFlagCodedUnpacking) {
  struct TCase {
    const char* mode;
    const char* flag;
    Bytes coded;
    Bytes expected;
  };
  // A flag is followed by a count and a value, and anything else is copied. In the first case 01
  // is copied and FE 03 07 gives three 07 bytes. In the second, FE 01 FE is how a data byte equal
  // to the flag is coded. The word modes do the same with 16-bit units, low byte first, while the
  // header still counts bytes. In the last case the count is 0, so the run yields nothing. 43981
  // is 0xABCD in decimal.
  const TCase cases[] = {
      {"unpack-bytes", "0xFE", Concat({Header(4), {0x01, 0xFE, 0x03, 0x07}}), {1, 7, 7, 7}},
      {"unpack-bytes", "254", Concat({Header(2), {0xFE, 0x01, 0xFE, 0x02}}), {0xFE, 0x02}},
      {"unpack-words",
       "0xABCD",
       Concat({Header(6), {0x34, 0x12, 0xCD, 0xAB, 2, 0, 0xAB, 0}}),
       {0x34, 0x12, 0xAB, 0x00, 0xAB, 0x00}},
      {"unpack-word-stream",
       "43981",
       Concat({Header(4), {0xCD, 0xAB, 0, 0, 1, 1, 0x34, 0x12, 0x78, 0x56}}),
       {0x34, 0x12, 0x78, 0x56}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.flag);
    const std::string in = Write("in.rle", c.coded);
    const TRun run = Run(CmdRle, {c.mode, in, File("out.bin"), c.flag});
    // Stops the test on a failure, since out.bin is shared by the cases and could still hold the
    // bytes of the one before.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Read(File("out.bin")), c.expected);
  }
}

TEST_F(ToolCodec, RleErrors) {
  const std::string coded = Write("ok.rle", Concat({Header(3), {0x00, 0x41}}));
  // The header states 100 bytes; only 3 decode. What decoded is kept.
  const std::string cut = Write("cut.rle", Concat({Header(100), {0x00, 0x41}}));
  const std::string missing = File("missing.rle");
  struct TCase {
    std::vector<std::string> args;
    int status;
  };
  // Status 2 covers an unknown mode, a wrong number of arguments and a flag that is no number or
  // does not fit its unit: 256 is one too many for a byte, 0x10000 for a word. Status 1 covers
  // well-formed calls that fail on the files themselves.
  const TCase cases[] = {
      {{}, 2},
      {{"squash", coded, File("o")}, 2},
      {{"pack", coded}, 2},
      {{"unpack", coded, File("o"), "0"}, 2},
      {{"unpack-bytes", coded, File("o")}, 2},
      {{"unpack-bytes", coded, File("o"), "256"}, 2},
      {{"unpack-bytes", coded, File("o"), "-1"}, 2},
      {{"unpack-words", coded, File("o"), "0x10000"}, 2},
      {{"unpack-word-stream", coded, File("o"), "flag"}, 2},
      {{"pack", missing, File("o")}, 1},
      {{"unpack", missing, File("o")}, 1},
      {{"unpack-bytes", missing, File("o"), "0"}, 1},
      {{"unpack-words", missing, File("o"), "0"}, 1},
      {{"unpack-word-stream", missing, File("o"), "0"}, 1},
      {{"unpack", coded, File("no-such-folder/o")}, 1},
      {{"pack", coded, File("no-such-folder/o")}, 1},
      {{"unpack", cut, File("cut.out")}, 1},
      {{"unpack-word-stream", Write("w.rle", Concat({Header(1000), {1, 2}})), File("w.out"), "0"},
       1},
  };
  for (const TCase& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const TRun run = Run(CmdRle, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_FALSE(run.err.empty());
    if (c.status == 1) {
      // The first line break must also be the last character. For an empty text both sides would
      // be npos and compare equal, which is why the emptiness check above is needed as well.
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
  }
  EXPECT_EQ(Read(File("cut.out")), Bytes(3, 0x41));
  EXPECT_EQ(Read(File("w.out")), (Bytes{1, 2}));
  // The cases that name this output either have rejected arguments or a missing input, so none of
  // them may create it.
  EXPECT_EQ(FileType(File("o")), TFileType::None);
}

// ---- picture -------------------------------------------------------------------------

TEST_F(ToolCodec, PictureKinds) {
  const TPalette& pal = DefaultPalette();
  // After the four signature bytes come two 16-bit values, 1 and 1, for the width in bytes and the
  // height. One byte per plane follows; 0x80 in plane 0 sets only the leftmost pixel, which gets
  // colour 1.
  const std::string pic = Write("one.pic", {'P', 'I', 'C', 0, 1, 0, 1, 0, 0x80, 0, 0, 0});
  // Paged planes of 1 x 2: plane 0 at 0, 194, 388, 582 with 192 unused bytes between.
  Bytes paged(2 * 4 + 3 * 192, 0x00);
  // All eight pixels of the row get bit 0, so those that no other plane touches show colour 1.
  paged[0] = 0xFF;        // plane 0, row 0
  paged[2 + 192] = 0x80;  // plane 1, row 0: pixel 0 becomes colour 3
  TMemoryStream coded;
  {
    auto rle = WriteRLEStream(&coded);
    ASSERT_NE(rle, nullptr);
    rle->WriteBytes(paged);
    // The coded bytes are used only after Close has reported success and the writer has gone out
    // of scope.
    ASSERT_EQ(rle->Close(), 0);
  }
  const std::string pagedPath = Write("paged.raw", paged);
  const std::string rlePath = Write("paged.rle", coded.Bytes());
  const std::string four = Write("four.raw", {0x0F, 0x1B});
  // 0x1B is 00 01 10 11 in binary, four pixels of two bits from the top down, so pixel 1 of row 0
  // takes palette entry 1.
  const std::string interlaced = Write("inter.raw", Concat({{0x1B}, Bytes(192, 0), {0xE4}}));

  struct TCase {
    std::vector<std::string> args;
    int width;
    int height;
    std::vector<std::pair<int, uint32_t>> pixels;  // (x, colour) of row 0
  };
  // Widths on the command line count bytes, while the expected ones count pixels: one byte gives 8
  // pixels for the planar kinds and 4 for the two-bit kinds. The sequential case reads the paged
  // file with 194 as the distance between planes, which is where plane 1 begins.
  const TCase cases[] = {
      {{"pic", pic}, 8, 1, {{0, pal[1]}, {1, pal[0]}}},
      {{"paged", pagedPath, "1", "2"}, 8, 2, {{0, pal[3]}, {1, pal[1]}}},
      {{"rle-paged", rlePath, "0x1", "2"}, 8, 2, {{0, pal[3]}, {7, pal[1]}}},
      {{"sequential", pagedPath, "0", "1", "1", "0", "194"}, 8, 1, {{0, pal[3]}, {1, pal[1]}}},
      {{"four", four, "3", "1", "1", "0"},
       4,
       1,
       {{0, kFourColourPalette[0]}, {1, kFourColourPalette[1]}, {2, 0x00FF55FF}}},
      {{"interlaced4", interlaced, "1", "2"}, 4, 2, {{1, kFourColourPalette[1]}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = c.args;
    // The table leaves out the output path, which belongs after the kind and the input, at index
    // 2.
    args.insert(args.begin() + 2, File("out.png"));
    // Without this a case that wrote nothing could pass on the picture left by the one before.
    std::remove(File("out.png").c_str());
    const TRun run = Run(CmdPicture, args);
    ASSERT_EQ(run.status, 0) << run.err;
    TPixmapPtr png = LoadPng(File("out.png"));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Width(), c.width);
    EXPECT_EQ(png->Height(), c.height);
    for (const auto& [x, colour] : c.pixels) EXPECT_EQ(png->ReadPixel(x, 0), colour) << x;
  }
}

TEST_F(ToolCodec, PictureDefaultSizes) {
  struct TCase {
    const char* kind;
    int width;
  };
  // No size is given below either, so these runs check both the default size and that an input
  // shorter than the picture is accepted.
  const std::string empty = Write("empty.raw", {});
  for (const TCase& c : {TCase{"paged", 320}, TCase{"interlaced4", 320}}) {
    SCOPED_TRACE(c.kind);
    const TRun run = Run(CmdPicture, {c.kind, empty, File("out.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    TPixmapPtr png = LoadPng(File("out.png"));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Width(), c.width);
    EXPECT_EQ(png->Height(), 200);
  }
  // An empty file is no run-length file worth the name, but decodes as zeros all the same.
  ASSERT_EQ(Run(CmdPicture, {"rle-paged", empty, File("rle.png")}).status, 0);
  TPixmapPtr png = LoadPng(File("rle.png"));
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->Width(), 320);
}

TEST_F(ToolCodec, PictureErrorsWriteNoFile) {
  const std::string raw = Write("some.raw", Bytes(64, 0x11));
  // Differs from a valid header in its fourth byte, a space where ok.pic below has 0.
  const std::string notPic = Write("not.pic", {'P', 'I', 'C', ' ', 1, 0, 1, 0, 0, 0, 0, 0});
  const std::string missing = File("missing.raw");
  const std::string out = File("out.png");
  struct TCase {
    std::vector<std::string> args;
    int status;
  };
  // Text that cannot be read as a number in range gives 2, as 3000000000 does by exceeding a
  // signed 32-bit integer. Numbers that can be read but make no usable picture, such as a zero or
  // negative size or 100000 by 100000, get as far as the conversion and give 1.
  const TCase cases[] = {
      {{}, 2},
      {{"pic", raw}, 2},
      {{"pic", raw, out, "1", "1"}, 2},
      {{"paged", raw, out, "40"}, 2},
      {{"paged", raw, out, "40", "x"}, 2},
      {{"paged", raw, out, "40", "3000000000"}, 2},
      {{"sequential", raw, out, "0", "1", "1", "0"}, 2},
      {{"four", raw, out, "0", "1", "1"}, 2},
      {{"four", raw, out, "256", "1", "1", "0"}, 2},
      {{"mosaic", raw, out}, 2},
      {{"pic", notPic, out}, 1},
      {{"pic", missing, out}, 1},
      {{"paged", missing, out}, 1},
      {{"paged", raw, out, "0", "200"}, 1},
      {{"paged", raw, out, "40", "0"}, 1},
      {{"paged", raw, out, "-1", "200"}, 1},
      {{"interlaced4", raw, out, "100000", "100000"}, 1},
      {{"four", raw, out, "0", "0", "1", "0"}, 1},
      {{"sequential", raw, out, "1", "4096", "4096", "0", "-1"}, 1},
      {{"pic", Write("ok.pic", {'P', 'I', 'C', 0, 1, 0, 1, 0, 0, 0, 0, 0}),
        File("no-such-folder/out.png")},
       1},
  };
  for (const TCase& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const TRun run = Run(CmdPicture, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_FALSE(run.err.empty());
    // Checked after every case, so a file is reported first under the arguments that created it.
    EXPECT_EQ(FileType(out), TFileType::None);
  }
}

// ---- pics-index ----------------------------------------------------------------------

TEST_F(ToolCodec, PicsIndexListsFieldsAndEntries) {
  Bytes index = {0, 0};
  // Positions are stored in units of 16 bytes, so 3 is printed as 48. The seventh is chosen so
  // that multiplying by 16 gives 0x80000000, which is printed as the signed value -2147483648.
  const uint32_t positions[9] = {1, 2, 3, 4, 3, 4, 0x80000000u >> 4, 0, 0};
  for (uint32_t p : positions) {
    for (int i = 0; i < 4; ++i) index.push_back(static_cast<uint8_t>(p >> (8 * i)));
  }
  const Bytes rest = {0x00, 0x01,  // intensity 256 x 16
                      5, 0, 6, 0, 1, 0, 1, 0,
                      // image: 2 x 3 at offset -1, "AB" then zero bytes
                      2, 0, 3, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 'B', 0, 0, 0, 0, 0, 0,
                      // sprite: 1 x 8 at 16, mask at 32, hit box 2^64 - 1, "S" and 0xFF bytes
                      1, 0, 8, 0, 16, 0, 0, 0, 32, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                      0xFF, 0xFF, 'S', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                      0xFF};
  index.insert(index.end(), rest.begin(), rest.end());
  // Guards the hand-made layout: 2 + 9 * 4 + 2 + 8 bytes of fields make 48, where the image entry
  // of 16 bytes starts, and the sprite entry of 32 bytes starts at 64. These match the entry
  // positions 3 and 4 above.
  ASSERT_EQ(index.size(), 96u);
  const TRun run = Run(CmdPicsIndex, {Write("index.pcs", index)});
  ASSERT_EQ(run.status, 0) << run.err;
  // The image offset is printed as signed and the hit box as unsigned 64-bit. The trailing name
  // bytes appear in hexadecimal in full, including those after the letters.
  EXPECT_EQ(run.out,
            "FontStart=16\nTileStart=32\nImageStart=48\nSpriteStart=64\nImageEntriesStart=48\n"
            "SpriteEntriesStart=64\nBluePlaneStart=-2147483648\nGreenPlaneStart=0\n"
            "RedPlaneStart=0\nIntensityPlaneStart=4096\nFontCount=5\nTileCount=6\n"
            "ImageCount=1\nSpriteCount=1\n"
            "image 0 2 3 -1 4142000000000000\n"
            "sprite 0 1 8 16 32 18446744073709551615 53FFFFFFFFFFFFFFFFFFFFFF\n");

  EXPECT_EQ(Run(CmdPicsIndex, {}).status, 2);
  EXPECT_EQ(Run(CmdPicsIndex, {File("a"), File("b")}).status, 2);
  const TRun missing = Run(CmdPicsIndex, {File("missing.pcs")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("missing.pcs"), std::string::npos);
}

// ---- planes --------------------------------------------------------------------------

// Runs a command with the current folder set to the test's folder.
TEST_F(ToolCodec, PlanesWritesTheRawFileInTheCurrentFolder) {
  const TPalette& pal = DefaultPalette();
  TPixmapPtr picture = CreatePixmap(8, 2);
  // 12 is binary 1100, so the filled pixels set planes 2 and 3 only. The pixel written next has
  // colour 1 and sits at x 7, the lowest bit of its byte, which turns FF into FE in those planes
  // and 00 into 01 in plane 0.
  FillPixmap(*picture, pal[12]);
  picture->WritePixel(7, 1, pal[1]);
  ASSERT_TRUE(SavePng(*picture, File("in.png")));
  // Four pixels do not fill a whole byte of a plane, and the command refuses a width that is not a
  // multiple of 8.
  TPixmapPtr narrow = CreatePixmap(4, 1);
  FillPixmap(*narrow, pal[0]);
  ASSERT_TRUE(SavePng(*narrow, File("narrow.png")));

  // The command takes no output path, so this object must stay alive for the runs below to write
  // where File looks.
  const fixtures::TCurrentFolder inFolder(temp_.Path());
  const TRun run = Run(CmdPlanes, {File("in.png")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read(File(kPlanesFileName)), (Bytes{0x00, 0x01,     // plane 0: only the blue pixel
                                                0x00, 0x00,     // plane 1
                                                0xFF, 0xFE,     // plane 2: the red pixels
                                                0xFF, 0xFE}));  // plane 3
  // Clears the name so that the next check proves the refused picture wrote nothing, and so that a
  // folder can be created under it afterwards.
  std::remove(File(kPlanesFileName).c_str());

  const TRun bad = Run(CmdPlanes, {File("narrow.png")});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "ERROR: /8\n");
  EXPECT_EQ(FileType(File(kPlanesFileName)), TFileType::None);

  // The output name is taken by a folder: the file cannot be created.
  ASSERT_TRUE(CreateDir(File(kPlanesFileName)));
  const TRun blocked = Run(CmdPlanes, {File("in.png")});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.err, "ERROR: writing output\n");

  EXPECT_EQ(Run(CmdPlanes, {}).status, 2);
  EXPECT_EQ(Run(CmdPlanes, {File("missing.png")}).status, 1);
}

}  // namespace
}  // namespace vantor
