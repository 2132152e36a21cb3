/*
 * Unpacks an archive into the current folder behind a single confirmation, then folds the outcome
 * into at most one message. The directory is read before the question and the writing starts after
 * it, so a refusal leaves the disk as it was. The program's own file names are handed to the
 * extraction as names to keep.
 */
#include "app/extract.h"

#include <unistd.h>

#include <climits>

#include "app/viewer_start.h"
#include "formats/archive.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

std::vector<std::string> ProgramFileNames() {
  std::vector<std::string> names = {"vantor-viewer", "vantor-tool", kObjectsPng, "icon.png",
                                    "icon.svg"};
  char self[PATH_MAX];
  // readlink adds no terminator, so the name is built from the returned length; if the call fails,
  // the running executable's name is left out of the list.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) names.push_back(ExtractFile(std::string_view(self, static_cast<size_t>(n))));
  return names;
}

TExtractOutcome ExtractArchive(const std::string& path, TDialogs& dialogs,
                               const std::string& caption, const std::string& programFolder) {
  auto archive = OpenRead(path);
  if (!archive) return TExtractOutcome::NotOpened;
  const std::vector<TVantorFileEntry> entries = ReadArchiveDirectory(*archive);
  // Nothing is written before the user agrees.
  if (!dialogs.Confirm(caption, "Extract all files from " + ExtractFile(path) + " to folder " +
                                    programFolder + "?")) {
    return TExtractOutcome::Cancelled;
  }
  TExtractOptions options;
  options.keep = ProgramFileNames();
  const TExtractResult result = ExtractEntries(*archive, entries, "", options);
  std::string text = ExtractFailureText(result);
  // Taken before the other lines are appended: if files were merely kept, the user still gets a
  // message but the result is Extracted, not Failed.
  const bool failed = !text.empty();
  // An installed viewer's folder is not writable; the tool extracts anywhere.
  if (result.notCreated > 0) {
    text += "\nTo extract into another folder: vantor-tool extract " + path + " DIR";
  }
  if (const std::string kept = ExtractKeptText(result); !kept.empty()) {
    text += (text.empty() ? "" : "\n") + kept;
  }
  if (!text.empty()) dialogs.Notify(caption, text);
  return failed ? TExtractOutcome::Failed : TExtractOutcome::Extracted;
}

}  // namespace vantor
