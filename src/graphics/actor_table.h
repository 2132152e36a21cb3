// Fills the actor image table: which frame shows each actor type, anchored, mirrored,
// composed or stamped with a glyph.
#pragma once

#include <string>
#include <vector>

#include "formats/load_issue.h"
#include "graphics/composite.h"
#include "graphics/level_graphics.h"
#include "platform/pixmap.h"

namespace vantor {

// Reads ACTRINFO.MNI / ACTORS.MNI and PLYRINFO.MNI / PLAYERS.MNI from `folder` (a prefix)
// and fills `table`; slot 1 comes from `tileStrip` (solid tiles 1978 to 1982). The issues are
// those of the two info files (named `folder` + the file name) in that order, then
// PlayerPictureMissing when slot 0 stays empty. With `wanted`, the slots of other types stay
// empty (slot 0 is filled whatever, as its issue tells of the files); each slot of a wanted
// type is the one the whole table has, since every slot is charged to the table's budget in
// the same order whether built or not.
TLoadIssues FillActorImageTable(TActorImageTable& table, TComposer& composer,
                                const std::string& folder, const TPixmap* tileStrip,
                                const TActorTypes* wanted = nullptr);

// The image of actor type 1: solid tiles 1978 to 1982 of `tileStrip` side by side, handle on
// the middle one; null when the strip is null or holds fewer cells.
TImagePtr TileCellsImage(const TPixmap* tileStrip);
// The same from the strip's cells, one pixmap each.
TImagePtr TileCellsImage(const std::vector<TPixmapPtr>& tileCells);

}  // namespace vantor
