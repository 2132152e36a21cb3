#include <cstdint>
#include <cstdio>

#include "app/scan.h"
#include "app/tool_commands.h"
#include "platform/path.h"

namespace vantor {

namespace {

// The scan's findings, one line each on standard output. Flushed per line so that they stay
// in order with the loader's messages on standard error.
class TStdoutNotifier final : public TNotifier {
 public:
  void Notify(const std::string& text) override {
    std::fprintf(stdout, "%s\n", text.c_str());
    std::fflush(stdout);
  }
};

}  // namespace

// scan TYPE [FOLDER]: FOLDER defaults to "extracted" beside the program.
int CmdScan(const TToolContext& ctx) {
  if (ctx.args.empty() || ctx.args.size() > 2) return UsageError(ctx, "takes TYPE [FOLDER]");
  long long type = 0;
  if (!ParseInt(ctx.args[0], type)) return UsageError(ctx, "TYPE must be an integer");
  const std::string folder = ctx.args.size() > 1 ? ctx.args[1] : ctx.programFolder + "/extracted";
  if (const std::string problem = FolderProblem(folder); !problem.empty()) {
    return InputError(folder, problem);
  }
  // A type outside 32 bits matches nothing, just as -1 does.
  const auto scanType =
      type < INT32_MIN || type > INT32_MAX ? int32_t{-1} : static_cast<int32_t>(type);
  TStdoutNotifier findings;
  TConsoleDialogs loader;
  ScanActorType(scanType, folder, findings, loader);
  return 0;
}

}  // namespace vantor
