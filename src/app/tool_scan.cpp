#include <cstdint>
#include <cstdio>
#include <string>

#include "app/scan.h"
#include "app/tool_commands.h"
#include "formats/game_folder.h"
#include "platform/path.h"

namespace vantor {

namespace {

constexpr long long kMaxActorType = 65535;

// The scan's findings, one line each on standard output, and the loader's issues in the
// tool's lines on standard error. Flushed per line so that the two stay in order.
class TConsoleScanReport final : public TScanReport {
 public:
  void Found(const std::string& text) override {
    std::fprintf(stdout, "%s\n", text.c_str());
    std::fflush(stdout);
  }
  void Issues(const TLoadIssues& issues) override {
    PrintIssues(issues, {});
    std::fflush(stderr);
  }
};

}  // namespace

// scan TYPE [FOLDER]: FOLDER defaults to "extracted" beside the program.
int CmdScan(const TToolContext& ctx) {
  if (ctx.args.empty() || ctx.args.size() > 2) return UsageError(ctx, "takes TYPE [FOLDER]");
  // An actor's type is a 16-bit word: any other number would match nothing, which the
  // scan would not tell from a type that is placed nowhere.
  long long type = 0;
  if (!ParseInt(ctx.args[0], type)) return UsageError(ctx, "TYPE must be an integer");
  if (type < 0 || type > kMaxActorType) {
    return UsageError(
        ctx, "TYPE must be from 0 to " + std::to_string(kMaxActorType) + ", not " + ctx.args[0]);
  }
  const std::string folder = ctx.args.size() > 1 ? ctx.args[1] : ctx.programFolder + "/extracted";
  // An archive is a folder of levels too.
  if (const std::string problem = FolderProblem(folder);
      !problem.empty() && !IsArchiveFile(folder)) {
    return InputError(folder, problem);
  }
  TConsoleScanReport report;
  ScanActorType(static_cast<int32_t>(type), folder, report);
  return 0;
}

}  // namespace vantor
