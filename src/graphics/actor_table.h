// Fills the actor image table: which frame shows each actor type, anchored, mirrored,
// composed or stamped with a glyph.
#pragma once

#include <string>

#include "graphics/composite.h"
#include "graphics/level_graphics.h"
#include "platform/input.h"
#include "platform/pixmap.h"

namespace vantor {

// Reads ACTRINFO.MNI / ACTORS.MNI and PLYRINFO.MNI / PLAYERS.MNI from `folder` (a prefix)
// and fills `table`; slot 1 comes from `tileStrip` (solid tiles 1978 to 1982).
void FillActorImageTable(TActorImageTable& table, TComposer& composer, const std::string& folder,
                         const TPixmap* tileStrip, TNotifier& notify);

}  // namespace vantor
