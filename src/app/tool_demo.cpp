// vantor-tool decode, make-demo, make-objects and make-icon.
#include <climits>
#include <string>

#include "app/demo.h"
#include "app/tool_commands.h"
#include "graphics/app_icon.h"
#include "graphics/placeholder_sheet.h"
#include "graphics/planar.h"
#include "platform/path.h"
#include "platform/png.h"
#include "platform/stream.h"

namespace vantor {

namespace {

// Parses wide, checks the range and only then narrows, so 2147483648 is refused rather than
// wrapped. `value` is left alone on failure.
bool ParseInt32(const std::string& text, int32_t& value) {
  long long parsed = 0;
  if (!ParseInt(text, parsed) || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

}  // namespace

int CmdDecode(const TToolContext& ctx) {
  std::vector<std::string> positional;
  bool haveFlags = false, haveHeight = false;
  // A start of -1 stands for "not given", which is also what is handed to the decoder in that
  // case.
  int32_t flags = 0, width = 1, height = 0, start = -1;
  for (size_t i = 0; i < ctx.args.size(); ++i) {
    const std::string& arg = ctx.args[i];
    if (arg == "--flags" || arg == "--width" || arg == "--height" || arg == "--start") {
      if (i + 1 >= ctx.args.size()) return UsageError(ctx, arg + " needs a value");
      int32_t value = 0;
      // The increment consumes the value, so it is never looked at as an option itself and
      // "--start -1" works. The message below then quotes args[i], which is by now the value.
      if (!ParseInt32(ctx.args[++i], value)) {
        return UsageError(ctx, arg + " takes an integer, not '" + ctx.args[i] + "'");
      }
      if (arg == "--flags") {
        if (value < 0 || value > 255) return UsageError(ctx, "--flags must be 0 to 255");
        flags = value;
        haveFlags = true;
      } else if (arg == "--width") {
        width = value;
      } else if (arg == "--height") {
        height = value;
        haveHeight = true;
      } else {
        start = value;
      }
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      return UsageError(ctx, "unknown option '" + arg + "'");
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) return UsageError(ctx, "takes FILE OUT.png");
  if (!haveFlags) return UsageError(ctx, "--flags is required");

  const std::string& file = positional[0];
  const std::string& out = positional[1];
  if (const int refused = RefuseInputAsOutput({out}, {file})) return refused;
  TStreamPtr stream = OpenRead(file);
  if (!stream) return CannotOpen(file);
  if (!haveHeight) {
    // The whole file from the start position on, in whole rows.
    const int64_t from = start == -1 ? 0 : start;
    // A row takes 5 bytes per unit of width with the mask flag and 4 without, computed in 64 bits
    // so a large width cannot overflow. With the mask flag, width 40 and start 50, a file of 8050
    // bytes gives (8050 - 50) / 200 = 40 rows.
    const int64_t rowBytes = int64_t{(flags & kPlanarMask) ? 5 : 4} * width;
    // The width test keeps the division from dividing by zero. Integer division drops an
    // incomplete last row.
    const int64_t rows =
        (width > 0 && stream->Size() > from) ? (stream->Size() - from) / rowBytes : 0;
    height = static_cast<int32_t>(std::min<int64_t>(rows, INT32_MAX));
  }
  TPixmapPtr pixmap =
      DecodePlanarPixmap(stream.get(), static_cast<uint8_t>(flags), width, height, start);
  if (!pixmap || pixmap->Width() == 0 || pixmap->Height() == 0) {
    return InputError(file, "gives no picture with these settings");
  }
  if (!SavePng(*pixmap, out, {}, *ctx.writes)) return CannotWrite(out);
  return 0;
}

int CmdMakeDemo(const TToolContext& ctx) {
  if (ctx.args.size() != 1) return UsageError(ctx, "takes DIR");
  std::string error;
  if (!CreateDir(ctx.args[0])) return CannotCreateFolder(ctx.args[0]);
  if (!WriteDemoGame(ctx.args[0], error)) return Failure(error);
  return 0;
}

int CmdMakeObjects(const TToolContext& ctx) {
  if (ctx.args.size() != 1) return UsageError(ctx, "takes OUT.png");
  TPixmapPtr sheet = BuildPlaceholderSheet();
  // The null test comes first so that the sheet is not dereferenced when it could not be built.
  // Both failures are reported against the output path.
  if (!sheet || !SavePng(*sheet, ctx.args[0], {}, *ctx.writes)) return CannotWrite(ctx.args[0]);
  return 0;
}

int CmdMakeIcon(const TToolContext& ctx) {
  if (ctx.args.size() != 1) return UsageError(ctx, "takes OUT.png or OUT.svg");
  const std::string& out = ctx.args[0];
  bool written = false;
  // The extension is compared in upper case, so "icon.Svg" gives SVG text. Any other extension, or
  // none, gives a PNG.
  if (UpperCase(ExtractExt(out)) == "SVG") {
    const std::string svg = AppIconSvg();
    written = ReplaceFile(out, std::vector<uint8_t>(svg.begin(), svg.end()), *ctx.writes);
  } else {
    TPixmapPtr icon = BuildAppIcon(kAppIconPngSize / kAppIconSize);
    written = icon && SavePng(*icon, out, {}, *ctx.writes);
  }
  return written ? 0 : CannotWrite(out);
}

}  // namespace vantor
