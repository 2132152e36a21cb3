#include "app/tool_commands.h"

namespace vantor {

int CmdRender(const TToolContext&) { return UsageError("command not built yet"); }
int CmdInfo(const TToolContext&) { return UsageError("command not built yet"); }
int CmdActors(const TToolContext&) { return UsageError("command not built yet"); }
int CmdDecode(const TToolContext&) { return UsageError("command not built yet"); }
int CmdMakeDemo(const TToolContext&) { return UsageError("command not built yet"); }
int CmdMakeObjects(const TToolContext&) { return 0; }

}  // namespace vantor
