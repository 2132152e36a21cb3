#include "app/tool_commands.h"

namespace vantor {

int CmdRle(const TToolContext&) { return UsageError("command not built yet"); }
int CmdPicture(const TToolContext&) { return UsageError("command not built yet"); }
int CmdPicsIndex(const TToolContext&) { return UsageError("command not built yet"); }
int CmdPlanes(const TToolContext&) { return UsageError("command not built yet"); }

}  // namespace vantor
