#include "graphics/actor_table.h"

namespace vantor {

// Placeholder until the table is built: every slot stays empty.
void FillActorImageTable(TActorImageTable&, TComposer&, const std::string&, const TPixmap*,
                         TNotifier&) {}

}  // namespace vantor
