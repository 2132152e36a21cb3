#include "app/tool_commands.h"

namespace vantor {

int CmdDecode(const TToolContext&) { return UsageError("command not built yet"); }
int CmdMakeDemo(const TToolContext&) { return UsageError("command not built yet"); }
int CmdMakeObjects(const TToolContext&) { return 0; }

}  // namespace vantor
