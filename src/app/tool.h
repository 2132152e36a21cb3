// vantor-tool: the command-line tool. Exit status 0 on success, 1 when the input could not
// be used (one line on standard error), 2 for a usage error.
#pragma once

#include <string>
#include <vector>

namespace vantor {

int RunTool(const std::vector<std::string>& args);

}  // namespace vantor
