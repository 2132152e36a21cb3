#include "app/tool_commands.h"

namespace vantor {

int CmdRender(const TToolContext&) { return UsageError("command not built yet"); }
int CmdInfo(const TToolContext&) { return UsageError("command not built yet"); }

}  // namespace vantor
