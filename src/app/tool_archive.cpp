#include <cstdio>

#include "app/tool_commands.h"
#include "formats/archive.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

int CmdList(const TToolContext& ctx) {
  if (ctx.args.size() != 1) return UsageError("list needs exactly one ARCHIVE");
  const std::string& path = ctx.args[0];
  auto archive = OpenRead(path);
  if (!archive) return InputError(path + ": cannot open the archive");
  const std::vector<TVantorFileEntry> entries = ReadArchiveDirectory(*archive);
  const std::vector<TEntryAction> plan = PlanExtraction(entries, archive->Size());
  for (size_t k = 0; k < entries.size(); ++k) {
    if (plan[k] != TEntryAction::Write) continue;
    std::printf("%s\t%d\t%d\n", entries[k].Name.c_str(), entries[k].Offset, entries[k].Size);
  }
  return 0;
}

int CmdExtract(const TToolContext& ctx) {
  if (ctx.args.size() != 2) return UsageError("extract needs ARCHIVE and DIR");
  const std::string& path = ctx.args[0];
  const std::string& folder = ctx.args[1];
  auto archive = OpenRead(path);
  if (!archive) return InputError(path + ": cannot open the archive");
  if (!CreateDir(folder)) return InputError(folder + ": cannot create the folder");
  const std::vector<TVantorFileEntry> entries = ReadArchiveDirectory(*archive);
  const std::string failures = ExtractFailureText(ExtractEntries(*archive, entries, folder));
  if (!failures.empty()) return InputError(path + ": " + failures);
  return 0;
}

}  // namespace vantor
