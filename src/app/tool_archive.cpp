#include <cstdio>

#include "app/extract.h"
#include "app/tool_commands.h"
#include "formats/archive.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

namespace {

// Any file reads as some directory, so a file whose directory no archive would hold (a
// level, a picture) is refused instead of being listed or extracted as garbage.
int NotAnArchive(const std::string& path) {
  return InputError(path, "is not an archive");
}

}  // namespace

int CmdList(const TToolContext& ctx) {
  if (ctx.args.size() != 1) return UsageError(ctx, "takes one ARCHIVE");
  const std::string& path = ctx.args[0];
  auto archive = OpenRead(path);
  if (!archive) return CannotOpen(path);
  if (!IsPlausibleArchive(*archive)) return NotAnArchive(path);
  const std::vector<TVantorFileEntry> entries = ReadArchiveDirectory(*archive);
  const std::vector<TEntryAction> plan = PlanExtraction(entries, archive->Size());
  for (size_t k = 0; k < entries.size(); ++k) {
    if (plan[k] != TEntryAction::Write) continue;
    std::printf("%s\t%d\t%d\n", EscapedName(entries[k].Name).c_str(), entries[k].Offset,
                entries[k].Size);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int CmdExtract(const TToolContext& ctx) {
  if (ctx.args.size() != 2) return UsageError(ctx, "takes ARCHIVE DIR");
  const std::string& path = ctx.args[0];
  const std::string& folder = ctx.args[1];
  auto archive = OpenRead(path);
  if (!archive) return CannotOpen(path);
  if (!IsPlausibleArchive(*archive)) return NotAnArchive(path);
  const std::vector<TVantorFileEntry> entries = ReadArchiveDirectory(*archive);
  // No entry may land on the archive itself (an archive extracted into its own folder).
  const std::vector<TEntryAction> plan = PlanExtraction(entries, archive->Size());
  std::vector<std::string> outputs;
  for (size_t k = 0; k < entries.size(); ++k) {
    if (plan[k] == TEntryAction::Write) outputs.push_back(JoinPath(folder, entries[k].Name));
  }
  if (const int refused = RefuseInputAsOutput(outputs, {path})) return refused;
  if (!CreateDir(folder)) return CannotCreateFolder(folder);
  TExtractOptions options;
  options.calls = ctx.writes;
  if (IsSameFile(folder, ctx.programFolder)) options.keep = ProgramFileNames();
  const TExtractResult result = ExtractEntries(*archive, entries, folder, options);
  int status = 0;
  if (const std::string kept = ExtractKeptText(result); !kept.empty()) {
    status = InputError(folder, kept);
  }
  if (const std::string failures = ExtractFailureText(result); !failures.empty()) {
    status = InputError(folder, failures);
  }
  return status;
}

}  // namespace vantor
