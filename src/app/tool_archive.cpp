/*
 * Lists, extracts and edits game archives for four commands, returning 0 on success and the error
 * helpers' status otherwise. Listing and extraction share a path: count the words, open the file,
 * test that it is plausible, read its directory and let PlanExtraction choose an action per entry.
 * The folder-or-archive listing gathers its text first and prints it in one go. The editing
 * command picks an operation by its first word and turns the problem that comes back into a
 * status.
 */
#include <cstdio>

#include "app/extract.h"
#include "app/tool_commands.h"
#include "formats/archive.h"
#include "formats/archive_edit.h"
#include "formats/game_folder.h"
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
    // The plan runs parallel to the entries, so index k means the same entry in both. Entries
    // planned as anything but Write are left out of the listing.
    if (plan[k] != TEntryAction::Write) continue;
    std::printf("%s\t%d\t%d\n", EscapedName(entries[k].Name).c_str(), entries[k].Offset,
                entries[k].Size);
  }
  // printf buffers its output, so a full disk or closed pipe may show only at this flush, which is
  // why it decides the status.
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
  // Only entries planned as Write are compared, so a skipped entry cannot cause a refusal. The
  // test comes before CreateDir, so a refused command makes no folder.
  if (const int refused = RefuseInputAsOutput(outputs, {path})) return refused;
  if (!CreateDir(folder)) return CannotCreateFolder(folder);
  TExtractOptions options;
  options.calls = ctx.writes;
  if (IsSameFile(folder, ctx.programFolder)) options.keep = ProgramFileNames();
  const TExtractResult result = ExtractEntries(*archive, entries, folder, options);
  // Kept files and failures are reported separately, and either one makes the status 1 even though
  // other entries may have been written.
  int status = 0;
  if (const std::string kept = ExtractKeptText(result); !kept.empty()) {
    status = InputError(folder, kept);
  }
  if (const std::string failures = ExtractFailureText(result); !failures.empty()) {
    status = InputError(folder, failures);
  }
  return status;
}

int CmdLs(const TToolContext& ctx) {
  if (ctx.args.size() != 1) return UsageError(ctx, "takes one PATH, a folder or an archive");
  const std::string& path = ctx.args[0];
  std::vector<TGameListing> names;
  std::string problem;
  if (!ListGameNames(path, names, problem)) return InputError(path, problem);
  std::string text;
  for (const TGameListing& name : names) {
    text += EscapedName(name.name) + "\t" + std::to_string(name.size) + "\t" +
            (name.source == "." ? name.source : EscapedName(name.source)) + "\n";
  }
  return PrintOut(text);
}

namespace {

// A problem that tests false means success and gives 0.
int ArchiveFailure(const TArchiveProblem& problem) {
  return problem ? InputError(problem.path, problem.text) : 0;
}

}  // namespace

int CmdArchive(const TToolContext& ctx) {
  const std::string verb = ctx.args.empty() ? std::string() : ctx.args[0];
  // With no words the offset is 0, because begin() + 1 on an empty vector is undefined. The empty
  // verb then matches nothing below and ends in the usage error.
  const std::vector<std::string> rest(ctx.args.begin() + (ctx.args.empty() ? 0 : 1),
                                      ctx.args.end());
  if (verb == "create") {
    if (rest.size() < 2) return UsageError(ctx, "create takes OUT and at least one FILE");
    // The size check above makes rest[0] and begin() + 1 valid: for "create OUT A B", rest[0] is
    // OUT and the copied list is A, B.
    return ArchiveFailure(CreateArchiveFromFiles(
        rest[0], std::vector<std::string>(rest.begin() + 1, rest.end()), *ctx.writes));
  }
  if (verb == "put") {
    if (rest.size() < 2) return UsageError(ctx, "put takes ARCHIVE and at least one FILE");
    return ArchiveFailure(PutFilesIntoArchive(
        rest[0], std::vector<std::string>(rest.begin() + 1, rest.end()), *ctx.writes));
  }
  if (verb == "remove") {
    if (rest.size() < 2) return UsageError(ctx, "remove takes ARCHIVE and at least one NAME");
    return ArchiveFailure(RemoveArchiveEntries(
        rest[0], std::vector<std::string>(rest.begin() + 1, rest.end()), *ctx.writes));
  }
  if (verb == "rename") {
    if (rest.size() != 3) return UsageError(ctx, "rename takes ARCHIVE OLD NEW");
    return ArchiveFailure(RenameArchiveEntry(rest[0], rest[1], rest[2], *ctx.writes));
  }
  return UsageError(ctx, "expected create, put, remove or rename");
}

}  // namespace vantor
