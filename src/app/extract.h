// Extracting a packed archive the viewer was given: the one question to the user, then every
// entry into the program's folder.
#pragma once

#include <string>
#include <vector>

#include "platform/input.h"

namespace vantor {

// Reads the directory of the archive at `path`, asks `dialogs` once ("Extract all files from
// <file> to folder <programFolder>?") and on OK writes every entry into the current folder
// (the program's folder); its boxes are captioned `caption`. Reports entries that could not
// be written in one message; when
// files could not be created there (an installed program's folder is not writable), the
// message ends with a line that names `vantor-tool extract` for another folder.
// Entries named as one of the program's own files (ProgramFileNames) are never written; the
// message names them.
enum class TExtractOutcome {
  NotOpened,  // the archive could not be opened: nothing was shown
  Cancelled,  // the user did not agree: nothing was written
  Extracted,  // every entry with a name was written, except the program's own files
  Failed,     // some entries could not be written, and the message said so
};
// The names of the files that make up the program in its folder: the executables (the
// running one under whatever name it has) and the program data beside them.
std::vector<std::string> ProgramFileNames();

TExtractOutcome ExtractArchive(const std::string& path, TDialogs& dialogs,
                               const std::string& caption, const std::string& programFolder);

}  // namespace vantor
