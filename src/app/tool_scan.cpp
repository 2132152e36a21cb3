#include "app/tool_commands.h"

namespace vantor {

int CmdScan(const TToolContext&) { return UsageError("command not built yet"); }

}  // namespace vantor
