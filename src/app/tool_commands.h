// The commands of vantor-tool, one function each. `args` holds the words after the command
// name; `program` is the real folder of the executable.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

namespace vantor {

// Makes the real window system; empty in builds without a display library.
using TWindowFactory = std::function<std::unique_ptr<TWindowSystem>(TClock&)>;

struct TToolContext {
  std::vector<std::string> args;  // the words after the command name
  std::string programFolder;      // where objects.png and the other program files are
  TWindowFactory makeWindows;     // for `browse`
};

// Archives.
int CmdList(const TToolContext& ctx);
int CmdExtract(const TToolContext& ctx);
// Levels and graphics.
int CmdRender(const TToolContext& ctx);
int CmdInfo(const TToolContext& ctx);
int CmdActors(const TToolContext& ctx);
int CmdDecode(const TToolContext& ctx);
int CmdMakeDemo(const TToolContext& ctx);
int CmdMakeObjects(const TToolContext& ctx);
// Diagnostics.
int CmdScan(const TToolContext& ctx);
int CmdSprites(const TToolContext& ctx);
int CmdBrowse(const TToolContext& ctx);
// Library facilities.
int CmdRle(const TToolContext& ctx);
int CmdPicture(const TToolContext& ctx);
int CmdPicsIndex(const TToolContext& ctx);
int CmdPlanes(const TToolContext& ctx);

// Helpers shared by the commands.
int UsageError(const std::string& message);  // prints "vantor-tool: <message>", returns 2
int InputError(const std::string& message);  // prints "vantor-tool: <message>", returns 1
// Parses a decimal or 0x-hexadecimal integer; false when it is not one.
bool ParseInt(const std::string& text, long long& value);

}  // namespace vantor
