#include "app/tool_commands.h"

namespace vantor {

int CmdSprites(const TToolContext&) { return UsageError("command not built yet"); }
int CmdBrowse(const TToolContext&) { return UsageError("command not built yet"); }

}  // namespace vantor
