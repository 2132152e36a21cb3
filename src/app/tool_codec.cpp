// vantor-tool rle, picture, pics-index and planes: the run-length coders, the planar
// picture converters, the picture container index and the 16-colour-to-planes encoder.
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "app/tool_commands.h"
#include "codec/converters.h"
#include "codec/pics.h"
#include "codec/planes_encoder.h"
#include "codec/rle.h"
#include "formats/game_folder.h"
#include "platform/file_replace.h"
#include "platform/input.h"
#include "platform/path.h"
#include "platform/png.h"
#include "platform/stream.h"

namespace vantor {

namespace {

// The limits are kept as long long so that they compare with parsed numbers without narrowing
// either side.
constexpr long long kInt32Min = std::numeric_limits<int32_t>::min();
constexpr long long kInt32Max = std::numeric_limits<int32_t>::max();

// The range is tested on `out` itself, so `out` may hold a rejected number after false. Callers
// must use it only after true.
bool ParseRange(const std::string& text, long long low, long long high, long long& out) {
  return ParseInt(text, out) && out >= low && out <= high;
}

// Unlike ParseRange, this leaves `out` as it was on failure, because the wide value is checked in
// a local first.
bool ParseInt32(const std::string& text, int32_t& out) {
  long long value = 0;
  if (!ParseRange(text, kInt32Min, kInt32Max, value)) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// The file a command writes: a replacement of the file, or, for a path through an archive
// (game/GAME.VOL/A1.MNI), the bytes gathered in memory and put into the archive on Commit.
class TOutputFile {
 public:
  // Null, after the one line that says why, when the file cannot be written.
  static std::unique_ptr<TOutputFile> Open(const std::string& path) {
    // The constructor is private, so std::make_unique cannot reach it and the object is made with
    // new.
    auto out = std::unique_ptr<TOutputFile>(new TOutputFile(path));
    // The archive route is taken only when nothing exists on disk under this path, so a real file
    // or folder of that name wins over an archive reading of it. From here on, exactly one of
    // file_ and memory_ is set in a returned object, and Stream and Commit rely on that.
    if (FileType(path) == TFileType::None && SplitArchivePath(path)) {
      out->memory_ = std::make_unique<TMemoryStream>();
      return out;
    }
    out->file_ = TFileReplacement::Open(path);
    if (!out->file_) {
      CannotWrite(path);
      return nullptr;
    }
    return out;
  }
  // The cast gives both branches the common base type, which the conditional needs because the two
  // streams are different classes.
  TStream& Stream() { return file_ ? static_cast<TStream&>(*file_) : *memory_; }
  // 0 once the file is in place; 1 after the line that says why it is not.
  int Commit() {
    if (file_) return file_->Commit() ? 0 : CannotWrite(path_);
    std::string failedPath;
    std::string problem;
    // Until this call the bytes exist only in memory, so a command that returns before Commit
    // leaves the archive untouched.
    if (WriteGameFile(path_, memory_->Bytes(), failedPath, problem)) return 0;
    return InputError(failedPath, problem);
  }

 private:
  explicit TOutputFile(std::string path) : path_(std::move(path)) {}
  std::string path_;
  std::unique_ptr<TFileReplacement> file_;
  std::unique_ptr<TMemoryStream> memory_;
};

// Copies the decoded data of `decoded` to a new file; checks that the stated length came.
int UnpackTo(TStream& decoded, int64_t statedLength, const std::string& in,
             const std::string& out) {
  const auto file = TOutputFile::Open(out);
  if (!file) return 1;
  std::unique_ptr<uint8_t[]> block(new uint8_t[64 * 1024]);
  int64_t total = 0;
  // A count of zero or less ends the loop, so a failed read looks like the end of the data here.
  // The comparison of `total` with the stated length below is what reveals the shortfall.
  for (int64_t n; (n = decoded.Read(block.get(), 64 * 1024)) > 0; total += n) {
    if (file->Stream().Write(block.get(), n) != n) return CannotWrite(out);
  }
  // The commit comes before the length checks, so whatever was decoded is kept even when the
  // command then fails. With 1000 bytes stated and 600 decoded, a 600-byte file is put in place,
  // the message names both numbers and the status is 1.
  if (const int failed = file->Commit()) return failed;
  if (statedLength < 0) return InputError(in, "states a negative decoded length");
  if (total < statedLength) {
    return InputError(in, "the coded data ends after " + std::to_string(total) + " of the " +
                              std::to_string(statedLength) + " bytes it states");
  }
  return 0;
}

// Feeds the source through the coder in blocks of 64 KiB, the coder writing straight into the
// output's stream. The output is committed only after the coder has closed without error.
int RlePack(const std::string& in, const std::string& out) {
  TStreamPtr source = OpenGamePath(in);
  if (!source) return InputError(in, GamePathProblem(in));
  const auto file = TOutputFile::Open(out);
  if (!file) return 1;
  auto coder = WriteRLEStream(&file->Stream());
  if (!coder) return CannotWrite(out);
  std::unique_ptr<uint8_t[]> block(new uint8_t[64 * 1024]);
  for (int64_t n; (n = source->Read(block.get(), 64 * 1024)) > 0;) {
    if (coder->Write(block.get(), n) != n) {
      // A short write has two causes. When the coder's count stands at 2147483647 the input is
      // blamed for its size, and otherwise the output is blamed for failing.
      if (coder->bytecount == kInt32Max) {
        return InputError(in, "is too large to pack (over 2147483647 bytes)");
      }
      return CannotWrite(out);
    }
  }
  // Close has to come before Commit, so that anything the coder still writes when it finishes is
  // part of the file put in place.
  if (coder->Close() != 0) return CannotWrite(out);
  return file->Commit();
}

// FLAG of an unpack command, at most `high`.
bool ParseFlag(const std::string& text, long long high, long long& flag) {
  return ParseRange(text, 0, high, flag);
}

// Where a picture command gets its pixmap from: the source opened, W and H and the rest of
// the numbers parsed.
int SavePicture(const TPixmapPtr& pixmap, const std::string& in, const std::string& out,
                const TWriteCalls& writes) {
  // A null pixmap and one with no pixels get different messages, and both are refused before
  // SavePng touches the output.
  if (!pixmap) return InputError(in, "gives no picture with these settings");
  if (pixmap->Width() == 0 || pixmap->Height() == 0) {
    return InputError(in, "gives an empty picture (0 pixels wide or high)");
  }
  if (!SavePng(*pixmap, out, {}, writes)) return CannotWrite(out);
  return 0;
}

}  // namespace

// rle pack|unpack IN OUT; rle unpack-bytes|unpack-words|unpack-word-stream IN OUT FLAG
int CmdRle(const TToolContext& ctx) {
  const auto& a = ctx.args;
  if (a.empty())
    return UsageError(ctx, "needs pack, unpack, unpack-bytes, unpack-words or unpack-word-stream");
  const std::string& mode = a[0];
  if (mode == "pack" || mode == "unpack") {
    if (a.size() != 3) return UsageError(ctx, mode + " takes IN OUT");
    if (const int refused = RefuseInputAsOutput({a[2]}, {a[1]})) return refused;
    if (mode == "pack") return RlePack(a[1], a[2]);
    auto decoded = ReadRLEStream(a[1]);
    if (!decoded) return CannotOpen(a[1]);
    return UnpackTo(*decoded, decoded->FSize, a[1], a[2]);
  }
  // Unknown modes are refused before the words are counted, so a mistyped mode is named as such.
  // Past this point the mode is one of the three that take FLAG.
  if (mode != "unpack-bytes" && mode != "unpack-words" && mode != "unpack-word-stream") {
    return UsageError(ctx, "unknown mode '" + mode + "'");
  }
  if (a.size() != 4) return UsageError(ctx, mode + " takes IN OUT FLAG");
  long long flag = 0;
  // The check is wrapped so that it can run after FLAG is parsed. A bad FLAG is then a usage error
  // even when IN and OUT are also the same file.
  const auto refuseSame = [&a] { return RefuseInputAsOutput({a[2]}, {a[1]}); };
  if (mode == "unpack-bytes") {
    if (!ParseFlag(a[3], 0xFF, flag)) return UsageError(ctx, "FLAG must be a byte (0 to 255)");
    if (const int refused = refuseSame()) return refused;
    auto decoded = ReadRLEBStream(a[1], static_cast<uint8_t>(flag));
    if (!decoded) return CannotOpen(a[1]);
    return UnpackTo(*decoded, decoded->FSize, a[1], a[2]);
  }
  if (!ParseFlag(a[3], 0xFFFF, flag)) return UsageError(ctx, "FLAG must be a word (0 to 65535)");
  if (const int refused = refuseSame()) return refused;
  if (mode == "unpack-words") {
    auto decoded = ReadRLEWStream(a[1], static_cast<uint16_t>(flag));
    if (!decoded) return CannotOpen(a[1]);
    return UnpackTo(*decoded, decoded->FSize, a[1], a[2]);
  }
  // This mode has no decoded stream to copy, so it bypasses UnpackTo: DecodeRLEWFile writes into
  // the output itself and reports by result code.
  TStreamPtr source = OpenGamePath(a[1]);
  if (!source) return CannotOpen(a[1]);
  const auto file = TOutputFile::Open(a[2]);
  if (!file) return 1;
  const int result = DecodeRLEWFile(source.get(), &file->Stream(), static_cast<uint16_t>(flag));
  // A failed write returns without Commit, while a short source is looked at only after it.
  if (result == kRLEWWriteFailed) return CannotWrite(a[2]);
  // What decoded is kept, also when the coded data end early.
  if (const int failed = file->Commit()) return failed;
  if (result == kRLEWSourceShort) {
    return InputError(a[1], "the coded data ends before its stated length");
  }
  return 0;
}

// picture pic|paged|rle-paged|interlaced4 IN OUT.png [W H]
// picture sequential IN OUT.png FLAGS W H S D
// picture four IN OUT.png FLAGS W H S
int CmdPicture(const TToolContext& ctx) {
  const auto& a = ctx.args;
  if (a.size() < 3) return UsageError(ctx, "takes a kind, IN and OUT.png");
  const std::string& kind = a[0];
  const std::string& in = a[1];
  const std::string& out = a[2];

  int32_t numbers[5] = {};  // the numbers after OUT.png, in order
  // At least three words are present here, so the unsigned subtraction cannot wrap.
  const size_t count = a.size() - 3;
  // Stopping at five protects the array, while `count` keeps the true number of words. Six numbers
  // after "sequential" therefore fill five slots and are then refused by the count check.
  for (size_t i = 0; i < count && i < 5; ++i) {
    if (!ParseInt32(a[3 + i], numbers[i])) {
      return UsageError(ctx, "'" + a[3 + i] + "' is not a 32-bit integer");
    }
  }
  // Gives 0 when the form is right and the usage status otherwise, so callers can test and return
  // the result in one `if`.
  const auto needs = [&](bool ok, const char* form) {
    return ok ? 0 : UsageError(ctx, kind + " takes " + form);
  };

  if (kind == "pic" || kind == "paged" || kind == "rle-paged" || kind == "interlaced4") {
    const bool isPic = kind == "pic";
    if (int e = needs(isPic ? count == 0 : (count == 0 || count == 2),
                      isPic ? "IN OUT.png" : "IN OUT.png [W H]")) {
      return e;
    }
    const bool four = kind == "interlaced4";
    // Without W H the size is 80 by 200 for interlaced4 and 40 by 200 for the other kinds. Giving
    // "32 100" makes count 2 and replaces both numbers. The pic kind passes neither value on.
    const int32_t w = count == 2 ? numbers[0] : (four ? 80 : 40);
    const int32_t h = count == 2 ? numbers[1] : 200;
    if (const int refused = RefuseInputAsOutput({out}, {in})) return refused;
    TStreamPtr source = OpenRead(in);
    if (!source) return CannotOpen(in);
    TPixmapPtr pixmap;
    if (isPic) {
      pixmap = LoadPicPixmap(source.get());
      if (!pixmap) return InputError(in, "is not a usable PIC picture");
    } else if (kind == "paged") {
      pixmap = LoadPagedPlanarPixmap(source.get(), w, h);
    } else if (kind == "rle-paged") {
      pixmap = LoadRLEPagedPlanarPixmap(source.get(), w, h);
    } else {
      pixmap = LoadInterlacedFourColourPixmap(source.get(), w, h);
    }
    return SavePicture(pixmap, in, out, *ctx.writes);
  }

  const bool sequential = kind == "sequential";
  if (!sequential && kind != "four") return UsageError(ctx, "unknown kind '" + kind + "'");
  // The exact count matters because numbers[4] is passed on for sequential alone. With four
  // numbers that slot would still hold its initial 0.
  if (int e = needs(count == (sequential ? 5u : 4u),
                    sequential ? "IN OUT.png FLAGS W H S D" : "IN OUT.png FLAGS W H S")) {
    return e;
  }
  // Checked before the cast, which would otherwise turn 256 into 0 and decode with other flags.
  if (numbers[0] < 0 || numbers[0] > 0xFF) return UsageError(ctx, "FLAGS must be 0 to 255");
  const auto flags = static_cast<uint8_t>(numbers[0]);
  if (const int refused = RefuseInputAsOutput({out}, {in})) return refused;
  TStreamPtr source = OpenRead(in);
  if (!source) return CannotOpen(in);
  TPixmapPtr pixmap =
      sequential ? DecodeSequentialPlanarPixmap(source.get(), flags, numbers[1], numbers[2],
                                                numbers[3], numbers[4])
                 : DecodeFourColourPixmap(source.get(), flags, numbers[1], numbers[2], numbers[3]);
  return SavePicture(pixmap, in, out, *ctx.writes);
}

// pics-index FILE
int CmdPicsIndex(const TToolContext& ctx) {
  if (ctx.args.size() != 1) return UsageError(ctx, "takes FILE");
  TStreamPtr source = OpenRead(ctx.args[0]);
  if (!source) return CannotOpen(ctx.args[0]);
  auto pics = ReadPicsStructure(source.get());
  if (!pics) return InputError(ctx.args[0], "is not a usable picture container index");
  return PrintOut(FormatPicsIndex(*pics));
}

// planes IN.png: SHADOW_END.RAW in the current folder.
int CmdPlanes(const TToolContext& ctx) {
  if (ctx.args.size() != 1) return UsageError(ctx, "takes IN.png");
  // The output name is fixed and lies in the current folder, so the user never types it. An input
  // that is that same file has to be refused before it is overwritten.
  if (const int refused = RefuseInputAsOutput({kPlanesFileName}, {ctx.args[0]})) return refused;
  TPngProblem why = TPngProblem::Loaded;
  TPixmapPtr picture = LoadPng(ctx.args[0], kMaxPngFileBytes, &why);
  // Size is tested first because it has its own message. The shift turns bytes into MiB: 1048576
  // >> 20 is 1.
  if (why == TPngProblem::TooLarge) {
    return InputError(ctx.args[0], "is larger than a PNG picture can be (" +
                                       std::to_string(kMaxPngFileBytes >> 20) + " MiB)");
  }
  if (!picture) {
    // An empty text means that reading the file showed no problem, so the fault is put on its
    // contents instead.
    const std::string problem = FileReadProblem(ctx.args[0]);
    return InputError(ctx.args[0], problem.empty() ? "is not a usable PNG picture" : problem);
  }
  // The encoder's own two messages, as they have always read.
  switch (WritePlanesFile(picture.get())) {
    case TPlanesWrite::Written:
      return 0;
    case TPlanesWrite::WidthNotMultiple:
      std::fprintf(stderr, "ERROR: /8\n");
      break;
    case TPlanesWrite::NotWritten:
      std::fprintf(stderr, "ERROR: writing output\n");
      break;
    case TPlanesWrite::NoPicture:
      break;
  }
  std::fflush(stderr);
  return 1;
}

}  // namespace vantor
