#include "app/tool_commands.h"

namespace vantor {

int CmdList(const TToolContext&) { return UsageError("command not built yet"); }
int CmdExtract(const TToolContext&) { return UsageError("command not built yet"); }

}  // namespace vantor
