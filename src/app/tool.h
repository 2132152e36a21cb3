// vantor-tool: the command-line tool. Exit status 0 on success, 1 when the input could not
// be used (one line on standard error), 2 for a usage error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/tool_commands.h"
#include "platform/path.h"

namespace vantor {

// `makeWindows` makes the real window system (empty without a display library);
// `programFolder` is where the commands look for objects.png and the other program data;
// every file a command writes goes through `writes`.
int RunTool(const std::vector<std::string>& args, TWindowFactory makeWindows = {},
            const std::string& programFolder = ProgramFolder(),
            const TWriteCalls& writes = SystemWriteCalls());

// Runs one command. An exception that ends it is one line on standard error, naming the
// command and what ran out or went wrong ("vantor-tool: render: out of memory"), and exit
// status 1.
int RunToolCommand(const TToolCommand& command, const TToolContext& ctx);

// Called while an exception is handled: "vantor-tool: <where>: out of memory" for
// std::bad_alloc, "vantor-tool: <where>: stopped by an internal error: <what>" for another
// std::exception (without "<where>: " when it is empty); returns 1.
int ExceptionFailure(std::string_view where);

}  // namespace vantor
