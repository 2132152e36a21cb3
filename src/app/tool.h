// vantor-tool: the command-line tool. Exit status 0 on success, 1 when the input could not
// be used (one line on standard error), 2 for a usage error.
#pragma once

#include <string>
#include <vector>

#include "app/tool_commands.h"

namespace vantor {

// `makeWindows` makes the real window system (empty without a display library).
int RunTool(const std::vector<std::string>& args, TWindowFactory makeWindows = {});

}  // namespace vantor
