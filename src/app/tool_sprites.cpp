// vantor-tool sprites GRAPHICS INFO DIR, vantor-tool browse GRAPHICS INFO.
#include <cstdio>

#include "app/tool_commands.h"
#include "formats/actor_info.h"
#include "graphics/sprites.h"
#include "platform/input.h"
#include "platform/key_repeat.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

namespace {

// The clear line for a source that could not be used; empty when it was.
std::string SourceProblem(TSpriteStatus status, const std::string& graphics,
                          const std::string& info) {
  switch (status) {
    case TSpriteStatus::InfoUnreadable:
      return info + ": cannot read the actor info file (missing, unreadable or of odd length)";
    case TSpriteStatus::GraphicsUnreadable:
      return graphics + ": cannot open the graphics file for reading";
    case TSpriteStatus::NoWindow:
      return "cannot open the sprite browser's window";
    case TSpriteStatus::Done:
      break;
  }
  return {};
}

class TSilentNotifier final : public TNotifier {
 public:
  void Notify(const std::string&) override {}
};

}  // namespace

int CmdSprites(const TToolContext& ctx) {
  if (ctx.args.size() != 3) return UsageError("sprites takes GRAPHICS INFO DIR");
  const std::string& graphics = ctx.args[0];
  const std::string& info = ctx.args[1];
  const std::string& dir = ctx.args[2];
  // The sources are checked before the folder is made, so a bad source leaves nothing behind.
  TConsoleDialogs notify;
  if (!LoadImageInfo(info, notify)) {
    return InputError(SourceProblem(TSpriteStatus::InfoUnreadable, graphics, info));
  }
  TStreamPtr stream = OpenRead(graphics);
  if (!stream) return InputError(SourceProblem(TSpriteStatus::GraphicsUnreadable, graphics, info));
  if (FileType(dir) != TFileType::Folder && !CreateDir(dir)) {
    return InputError(dir + ": cannot create the output folder");
  }

  TSilentNotifier quiet;  // the info's own messages were shown by the check above
  const TSpriteExportResult result = ExportSprites(*stream, info, dir, quiet);
  if (result.status != TSpriteStatus::Done) {
    return InputError(SourceProblem(result.status, graphics, info));
  }
  for (const std::string& name : result.unreadable) {
    std::fprintf(stderr, "vantor-tool: %s: %s lies outside the graphics file, skipped\n",
                 graphics.c_str(), name.c_str());
  }
  for (const std::string& path : result.unwritten) {
    std::fprintf(stderr, "vantor-tool: %s: cannot write the file\n", path.c_str());
  }
  if (result.skipped > 0) {
    std::fprintf(stderr,
                 "vantor-tool: %s: %lld frames not exported (the first: %s): together the frames "
                 "need far more pixels than the graphics file holds\n",
                 graphics.c_str(), static_cast<long long>(result.skipped),
                 result.firstSkipped.c_str());
  }
  return result.unwritten.empty() ? 0 : 1;
}

int CmdBrowse(const TToolContext& ctx) {
  if (ctx.args.size() != 2) return UsageError("browse takes GRAPHICS INFO");
  if (!ctx.makeWindows) {
    return InputError("browse needs a display: this vantor-tool was built without a window");
  }
  const std::string& graphics = ctx.args[0];
  const std::string& info = ctx.args[1];
  TSteadyClock clock;
  std::unique_ptr<TWindowSystem> windows = ctx.makeWindows(clock);
  if (!windows) return InputError("browse needs a display: no window system is available");
  TKeyRepeat repeat;
  TConsoleDialogs notify;
  const TSpriteStatus status = BrowseSprites(*windows, clock, repeat, graphics, info, notify);
  if (status != TSpriteStatus::Done) return InputError(SourceProblem(status, graphics, info));
  return 0;
}

}  // namespace vantor
