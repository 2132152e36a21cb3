// vantor-tool sprites GRAPHICS INFO DIR, vantor-tool browse GRAPHICS INFO.
#include <cerrno>
#include <cstdio>

#include "app/sprite_browser.h"
#include "app/tool_commands.h"
#include "formats/actor_info.h"
#include "formats/game_folder.h"
#include "graphics/sprites.h"
#include "platform/input.h"
#include "platform/key_repeat.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

namespace {

// The one line for a source that could not be used; 0 when it was.
int SourceError(TSpriteStatus status, const std::string& graphics, const std::string& info) {
  // Done is the only status that leaves the switch and yields 0, so a caller can return the result
  // directly, as CmdBrowse does.
  switch (status) {
    case TSpriteStatus::InfoUnreadable: {
      // A problem with the path itself is the better reason. The general text is used only when
      // GamePathProblem finds none, which leaves the contents at fault.
      const std::string problem = GamePathProblem(info);
      return InputError(info, problem.empty() ? "is not a usable actor info file (its length is "
                                                "odd, or it cannot be read)"
                                              : problem);
    }
    case TSpriteStatus::GraphicsUnreadable:
      return CannotOpen(graphics);
    case TSpriteStatus::NoWindow:
      return Failure("cannot open the sprite browser's window");
    case TSpriteStatus::Done:
      break;
  }
  return 0;
}

}  // namespace

int CmdSprites(const TToolContext& ctx) {
  if (ctx.args.size() != 3) return UsageError(ctx, "takes GRAPHICS INFO DIR");
  const std::string& graphics = ctx.args[0];
  const std::string& info = ctx.args[1];
  const std::string& dir = ctx.args[2];
  // The sources are checked before the folder is made, so a bad source leaves nothing behind.
  const TLoaded<TImageInfo> checked = LoadImageInfo(info);
  PrintIssues(checked.issues, info);
  // A reference into `checked`, which must therefore outlive every use of `frames`.
  const std::unique_ptr<TImageInfo>& frames = checked.value;
  if (!frames) return SourceError(TSpriteStatus::InfoUnreadable, graphics, info);
  // This stream is kept and handed to ExportSprites below, so the graphics are not opened a second
  // time.
  TStreamPtr stream = OpenGamePath(graphics);
  if (!stream) return SourceError(TSpriteStatus::GraphicsUnreadable, graphics, info);
  // None of the files written may be one of the two read.
  std::vector<std::string> outputs;
  // Every frame in the table is listed by row and frame index, even those the export may later
  // skip. A row without frames adds no name.
  for (size_t r = 0; r < frames->FImageEntries.size(); ++r) {
    for (size_t f = 0; f < frames->FImageEntries[r].size(); ++f) {
      outputs.push_back(JoinPath(dir, SpriteFileName(static_cast<int>(r), static_cast<int>(f))));
    }
  }
  if (const int refused =
          RefuseInputAsOutput(outputs, {GameFileHost(graphics), GameFileHost(info)})) {
    return refused;
  }
  // Made only once both sources and the output names have passed.
  if (!CreateDir(dir)) return CannotCreateFolder(dir);

  // The info's issues were printed by the check above.
  const TSpriteExportResult result = ExportSprites(*stream, info, dir, *ctx.writes);
  if (result.status != TSpriteStatus::Done) return SourceError(result.status, graphics, info);
  // Frames outside the graphics file are reported but leave the exit code at 0, as do the skipped
  // ones below.
  for (const std::string& name : result.unreadable) {
    std::fprintf(stderr, "vantor-tool: %s: %s lies outside the graphics file, skipped\n",
                 graphics.c_str(), name.c_str());
  }
  for (const std::string& path : result.unwritten) CannotWrite(path);
  if (!result.stoppedAt.empty()) {
    // CannotWriteAfter takes its reason from errno, which the printing above may have changed. The
    // saved error is put back right before the call. With 12 files written, the message ends
    // "after writing 12 files".
    errno = result.stopError;
    CannotWriteAfter(result.stoppedAt, static_cast<int>(result.written.size()));
  }
  // One line covers all skipped frames, with their count and the first name, so a bad table cannot
  // flood the output.
  if (result.skipped > 0) {
    std::fprintf(stderr,
                 "vantor-tool: %s: %lld frames not exported (the first: %s): together the frames "
                 "need far more pixels than the graphics file holds\n",
                 graphics.c_str(), static_cast<long long>(result.skipped),
                 result.firstSkipped.c_str());
  }
  // Only a failed write makes the command fail: either single files that could not be written or
  // an export that stopped early.
  return result.unwritten.empty() && result.stoppedAt.empty() ? 0 : 1;
}

int CmdBrowse(const TToolContext& ctx) {
  if (ctx.args.size() != 2) return UsageError(ctx, "takes GRAPHICS INFO");
  // Tested before the call below, because `makeWindows` may be empty. A null window system and one
  // that reports itself unavailable are two further cases, each with its own message.
  if (!ctx.makeWindows) {
    return Failure("cannot open a window: this vantor-tool was built without a window system");
  }
  const std::string& graphics = ctx.args[0];
  const std::string& info = ctx.args[1];
  // Declared before `windows`, which is made from it, so the clock is destroyed after the window
  // system.
  TSteadyClock clock;
  std::unique_ptr<TWindowSystem> windows = ctx.makeWindows(clock);
  if (!windows) return Failure("cannot open a window: no window system is available");
  if (const std::string why = windows->Unavailable(); !why.empty()) {
    return Failure("cannot open a window: " + why);
  }
  const TLoaded<TImageInfo> table = LoadImageInfo(info);
  PrintIssues(table.issues, info);
  if (!table.value) return SourceError(TSpriteStatus::InfoUnreadable, graphics, info);
  const TStreamPtr stream = OpenRead(graphics);
  if (!stream) return SourceError(TSpriteStatus::GraphicsUnreadable, graphics, info);
  TKeyRepeat repeat;
  const TSpriteStatus status = BrowseSprites(*windows, clock, repeat, *table.value, *stream);
  // Handled here and not by SourceError, because the window system can still say why the window
  // did not open and SourceError has only a fixed text.
  if (status == TSpriteStatus::NoWindow) {
    const std::string why = windows->OpenError();
    return Failure("cannot open a window: " + (why.empty() ? std::string("no reason given") : why));
  }
  // Done gives 0 here; a source that failed while browsing gives its own message.
  return SourceError(status, graphics, info);
}

}  // namespace vantor
