// The commands of vantor-tool, one function each, and the table that names them. `args` holds
// the words after the command name; `programFolder` is the real folder of the executable.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/level_map.h"
#include "formats/load_issue.h"
#include "graphics/level_graphics.h"
#include "platform/file_replace.h"
#include "platform/window.h"

namespace vantor {

// Makes the real window system; empty in builds without a display library.
using TWindowFactory = std::function<std::unique_ptr<TWindowSystem>(TClock&)>;

struct TToolContext {
  std::vector<std::string> args;  // the words after the command name
  std::string programFolder;      // where objects.png and the other program files are
  TWindowFactory makeWindows;     // for `browse`
  std::string command = {};       // the command's name, for its usage errors
  // What every file the command writes goes through; a test gives calls that fail.
  const TWriteCalls* writes = &SystemWriteCalls();
};

// One command of the tool. Everything the help shows comes from here, so a command that can
// be run is also one the help names.
struct TToolCommand {
  std::string_view name;
  // Its forms, one per line, each beginning with the command's name.
  std::string_view usage;
  // A few words for the list of all commands.
  std::string_view summary;
  // One paragraph: what it reads, writes and prints, and the unit of every option.
  std::string_view help;
  int (*run)(const TToolContext&);
  // Lines of commands that show the command at work, printed as they are; may be empty.
  std::string_view example = {};
};

// Every command, in the order the help lists them.
std::span<const TToolCommand> ToolCommands();
// The command of that name; null when there is none.
const TToolCommand* FindToolCommand(std::string_view name);
// The help of one command: its usage, then its paragraph wrapped to 79 columns, then its
// example lines.
std::string CommandHelp(const TToolCommand& command);
// The help of the tool: every command's usage and summary.
std::string ToolHelp();

// Archives.
int CmdList(const TToolContext& ctx);
int CmdExtract(const TToolContext& ctx);
int CmdArchive(const TToolContext& ctx);
// The game folder.
int CmdLs(const TToolContext& ctx);
// Levels and graphics.
int CmdRender(const TToolContext& ctx);
int CmdInfo(const TToolContext& ctx);
int CmdActors(const TToolContext& ctx);
int CmdDecode(const TToolContext& ctx);
int CmdMakeDemo(const TToolContext& ctx);
int CmdMakeObjects(const TToolContext& ctx);
int CmdMakeIcon(const TToolContext& ctx);
// Tiled maps.
int CmdTmx(const TToolContext& ctx);
// Diagnostics.
int CmdAt(const TToolContext& ctx);
int CmdCensus(const TToolContext& ctx);
int CmdScan(const TToolContext& ctx);
int CmdSprites(const TToolContext& ctx);
int CmdGraphics(const TToolContext& ctx);
int CmdBrowse(const TToolContext& ctx);
// Library facilities.
int CmdRle(const TToolContext& ctx);
int CmdPicture(const TToolContext& ctx);
int CmdPicsIndex(const TToolContext& ctx);
int CmdPlanes(const TToolContext& ctx);

// Helpers shared by the commands. Every error is one line on standard error in the shape
// "vantor-tool: <path as typed>: <what is wrong>".

// Writes `text` to standard output; 0, or 1 when it could not be written.
int PrintOut(const std::string& text);
// "vantor-tool: <command>: <problem>", then the command's usage; returns 2.
int UsageError(const TToolContext& ctx, const std::string& problem);
// "vantor-tool: <path>: <problem>"; returns 1.
int InputError(const std::string& path, const std::string& problem);
// "vantor-tool: <problem>", for a failure that is about no one path; returns 1.
int Failure(const std::string& problem);
// The error for a file that OpenRead could not open, with the reason.
int CannotOpen(const std::string& path);
// The error for a file that could not be created or written, with the reason when known.
int CannotWrite(const std::string& path);
// The error for a folder that CreateDir could not make, with the reason.
int CannotCreateFolder(const std::string& path);
// For a command that writes many files and stops at the first that fails: the error for
// `path` with the reason, and how many files were written before it.
int CannotWriteAfter(const std::string& path, int written);
// Refuses an output that is one of the command's inputs (the same file, however named),
// before anything is read or written: the error for the first of `outputs` that names the
// same file as one of `inputs`; 0 when none does.
int RefuseInputAsOutput(const std::vector<std::string>& outputs,
                        const std::vector<std::string>& inputs);
// One line per issue: "vantor-tool: <file>: <what is wrong>", with the file the issue names,
// else `path` (the file the tool read it from).
void PrintIssues(const TLoadIssues& issues, const std::string& path);
// Reads the level at `path` as the viewer does, its issues printed; null after one line
// naming the file when it cannot be used.
std::unique_ptr<TVantorMap> LoadToolLevel(const std::string& path);
// Loads the graphics of the level at `levelPath` as the viewer does, with the placeholder sheet
// at `objectsPng`, their issues printed; null when they cannot be loaded. With `wanted`, only
// the actor images of those types (LoadLevelGraphics).
std::unique_ptr<TLevelGraphics> LoadToolGraphics(const std::string& levelPath,
                                                 const std::string& objectsPng,
                                                 const TActorTypes* wanted = nullptr);
// Parses a decimal or 0x-hexadecimal integer; false when it is not one.
bool ParseInt(const std::string& text, long long& value);

}  // namespace vantor
