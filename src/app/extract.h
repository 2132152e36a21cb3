// Extracting a packed archive the viewer was given: the one question to the user, then every
// entry into the program's folder.
#pragma once

#include <string>

#include "platform/input.h"

namespace vantor {

// Reads the directory of the archive at `path`, asks `dialogs` once ("Extract all files from
// <file> to folder <programFolder>?") and on OK writes every entry into the current folder
// (the program's folder). Reports entries that could not be written in one message; when
// files could not be created there (an installed program's folder is not writable), the
// message ends with a line that names `vantor-tool extract` for another folder.
enum class TExtractOutcome {
  NotOpened,  // the archive could not be opened: nothing was shown
  Cancelled,  // the user did not agree: nothing was written
  Extracted,  // every entry with a name was written
  Failed,     // some entries could not be written, and the message said so
};
TExtractOutcome ExtractArchive(const std::string& path, TDialogs& dialogs,
                               const std::string& programFolder);

}  // namespace vantor
