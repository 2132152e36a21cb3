/*
 * Settles what the viewer needs before it has a window: a checked argument list, a file to open
 * and the folders its data are read from. ReadViewerCommandLine either sets an exit status or
 * passes on the program's path with at most one more argument, and the later functions count on
 * that layout when they look at args[1]. ChooseFile takes that argument if it can be opened and
 * otherwise shows the dialog, started where ChooserStart says. No state is kept between calls; the
 * answers depend on the arguments and on what the file system holds at that moment.
 */
#include "app/viewer_start.h"

#include <cstdio>

#include "app/actions.h"
#include "formats/game_folder.h"
#include "platform/path.h"

namespace vantor {

std::string LevelCaption(const std::string& path) {
  return std::string(kAppTitle) + " - " + ExtractFile(path);
}

std::string ChooserStart(const std::vector<std::string>& args) {
  // Two entries mean one real argument, since args[0] is the program's own path.
  if (args.size() != 2 || args[1].empty()) return {};
  if (FileType(args[1]) == TFileType::Folder) return args[1];
  const std::string folder = ExtractDir(args[1]);
  return !folder.empty() && FileType(folder) == TFileType::Folder ? folder : std::string();
}

std::string ChooseFile(const std::vector<std::string>& args, TDialogs& dialogs) {
  // IsGameFile is asked only when the path is not a regular file, which is how a level inside an
  // archive gets past the dialog.
  if (args.size() == 2 && (FileType(args[1]) == TFileType::File || IsGameFile(args[1]))) {
    return args[1];
  }
  return dialogs.RequestFile(kOpenFileTitle, kOpenFileFilter, ChooserStart(args));
}

namespace {

// The letters of a line of the usage.
constexpr size_t kUsageWidth = 80;

bool IsViewerOption(const std::string& arg) {
  return arg == "--help" || arg == "-h" || arg == "--version";
}

// `--help` and `--version`: the text on standard output, and the exit status.
int PrintViewerOption(const std::string& option) {
  std::string text;
  if (option == "--help" || option == "-h") {
    text =
        "usage: vantor-viewer [LEVEL | ARCHIVE]\n"
        "\n" +
        FillLines(
            "Shows the level map LEVEL (a .MNI file; its graphics files are read from "
            "its folder) in a window of 640 x 480 pixels that can be resized: " +
                KeysUsage(),
            kUsageWidth) +
        FillLines(
            "A path may pass through an archive as through a folder: game/GAME.STN/A1.MNI "
            "is the level A1.MNI inside game/GAME.STN, its graphics read from there first. "
            "Given a packed archive ARCHIVE (.STN or .VOL), it asks once and extracts "
            "every file into the program's folder; installed, it shows the archive's first "
            "level instead. Without an argument, or given a folder or a missing file, a file "
            "chooser asks for the file.",
            kUsageWidth) +
        "\n"
        "Exit status: 0 when the user ends it, 1 when something could not be used.\n"
        "vantor-tool renders the same frames to PNG files without a window.\n";
  } else {
    text = std::string("vantor-viewer ") + kVersion + "\n";
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  // The text may still be buffered after fwrite, so the flush is what brings a failed write into
  // the exit status.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int ViewerUsageError(const std::string& arg, const char* problem) {
  std::fprintf(stderr, "vantor-viewer: %s: %s (usage: vantor-viewer [LEVEL | ARCHIVE])\n",
               arg.c_str(), problem);
  std::fflush(stderr);
  return 2;
}

}  // namespace

TViewerCommandLine ReadViewerCommandLine(const std::vector<std::string>& args) {
  TViewerCommandLine line;
  if (args.size() == 2 && IsViewerOption(args[1])) {
    line.exitStatus = PrintViewerOption(args[1]);
    return line;
  }
  // Keeping the program's path at index 0 leaves the file at args[1], where ChooseFile and
  // ChooserStart look.
  if (!args.empty()) line.args.push_back(args[0]);
  bool options = true;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options && arg == "--") {
      options = false;
      continue;
    }
    // The size test lets "-" through as a name, and an empty argument too, which then counts as
    // the one file.
    if (options && arg.size() > 1 && arg[0] == '-') {
      // A lone --help was answered above, so a known option here has company: "--help A1.MNI"
      // gives "takes no other argument".
      line.exitStatus =
          ViewerUsageError(arg, IsViewerOption(arg) ? "takes no other argument" : "unknown option");
      return line;
    }
    if (line.args.size() == 2) {
      line.exitStatus = ViewerUsageError(arg, "only one file can be given");
      return line;
    }
    line.args.push_back(arg);
  }
  return line;
}

std::vector<std::string> AbsoluteArguments(std::vector<std::string> args,
                                           const std::string& startFolder) {
  for (size_t i = 1; i < args.size(); ++i) {
    std::string& a = args[i];
    if (a.empty() || a.front() == '/' || startFolder.empty()) continue;
    a = JoinPath(startFolder, a);
  }
  return args;
}

bool IsArchivePath(const std::string& path) {
  // Only the end of the name counts: "game.stn" passes, while "GAME.STN/A1.MNI" has the extension
  // MNI and does not.
  const std::string ext = UpperCase(ExtractExt(path));
  return ext == "VOL" || ext == "STN";
}

std::string GraphicsFolder(const std::string& levelPath) {
  std::string folder = ExtractDir(levelPath);
  if (!folder.empty() && folder.back() != kPathSeparator) folder += kPathSeparator;
  return folder;
}

bool IsInstalledProgram(const std::string& programFolder) {
  if (programFolder.empty()) return false;
  // Both tests must hold, so a sheet beside the program makes it count as not installed even if
  // the data folder has one too.
  return FileType(JoinPath(programFolder, kObjectsPng)) != TFileType::File &&
         FileType(JoinPath(InstalledDataFolder(programFolder), kObjectsPng)) == TFileType::File;
}

std::string PlaceholderSheetPath(const std::string& programFolder) {
  if (FileType(kObjectsPng) == TFileType::File || programFolder.empty()) return kObjectsPng;
  const std::string installed = InstalledDataFolder(programFolder) + "/" + kObjectsPng;
  return FileType(installed) == TFileType::File ? installed : kObjectsPng;
}

}  // namespace vantor
