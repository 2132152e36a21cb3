#include "app/tool_commands.h"

namespace vantor {

int CmdActors(const TToolContext&) { return UsageError("command not built yet"); }

}  // namespace vantor
