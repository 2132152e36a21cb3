#include "app/extract.h"

#include "formats/archive.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

TExtractOutcome ExtractArchive(const std::string& path, TDialogs& dialogs,
                               const std::string& programFolder) {
  auto archive = OpenRead(path);
  if (!archive) return TExtractOutcome::NotOpened;
  const std::vector<TVantorFileEntry> entries = ReadArchiveDirectory(*archive);
  // Nothing is written before the user agrees.
  if (!dialogs.Confirm("Extract all files from " + ExtractFile(path) + " to folder " +
                       programFolder + "?")) {
    return TExtractOutcome::Cancelled;
  }
  const TExtractResult result = ExtractEntries(*archive, entries, "");
  const std::string failures = ExtractFailureText(result);
  if (failures.empty()) return TExtractOutcome::Extracted;
  // An installed viewer's folder is not writable; the tool extracts anywhere.
  dialogs.Notify(result.notCreated > 0
                     ? failures + "\nTo extract into another folder: vantor-tool extract " + path +
                           " DIR"
                     : failures);
  return TExtractOutcome::Failed;
}

}  // namespace vantor
