// vantor-tool at and census: what one cell of a level holds, and the actor types a level
// places, answered by the code the viewer's inspector and highlight use.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/attribute_view.h"
#include "app/backdrop_view.h"
#include "app/cell_query.h"
#include "app/draw_pass.h"
#include "app/tool_commands.h"
#include "app/viewer_start.h"
#include "formats/level_map.h"
#include "graphics/level_graphics.h"
#include "platform/path.h"

namespace vantor {

namespace {

// The shared tail of the "actor" and "over" lines: type 12 at 5, 7 reads "12 5 7".
std::string Placement(const TVantorActorStruct& actor) {
  return std::to_string(actor.ActorType) + " " + std::to_string(actor.PosX) + " " +
         std::to_string(actor.PosY);
}

}  // namespace

int CmdAt(const TToolContext& ctx) {
  if (ctx.args.size() != 3) return UsageError(ctx, "takes LEVEL X Y");
  const std::string& path = ctx.args[0];
  long long x = 0;
  long long y = 0;
  if (!ParseInt(ctx.args[1], x) || !ParseInt(ctx.args[2], y)) {
    return UsageError(ctx, "takes the cell as two whole numbers X Y");
  }
  const std::unique_ptr<TVantorMap> level = LoadToolLevel(path);
  // LoadToolLevel has already printed its line by now, so a second message here would report the
  // same failure twice.
  if (!level) return 1;
  // The cell is tested before it is narrowed to 32 bits below. Casting first would turn 4294967296
  // into 0 and answer for a different cell.
  if (!CellInMap(*level, x, y)) {
    return InputError(path, std::to_string(x) + " " + std::to_string(y) + " is outside the map (" +
                                std::to_string(level->MapWidth) + " x " +
                                std::to_string(level->MapHeight) + ")");
  }
  // The graphics are loaded after the cheap checks on the words and the cell, so a mistyped
  // position is refused without loading them.
  const std::unique_ptr<TLevelGraphics> graphics =
      LoadToolGraphics(path, FindProgramData(ctx.programFolder, kObjectsPng));
  if (!graphics) return InputError(path, "the graphics of its folder could not be loaded");

  const std::optional<TCellContents> cell = CellContents(
      *level, *graphics, kModeSprites, static_cast<int32_t>(x), static_cast<int32_t>(y));
  std::string text = "cell " + std::to_string(x) + " " + std::to_string(y) + "\n";
  text += "word " + CellWordText(cell->word) + "\n";
  switch (cell->tile.kind) {
    case TCellKind::Solid:
      text += "tile solid " + std::to_string(cell->tile.frame) + "\n";
      break;
    case TCellKind::Masked:
      text += "tile masked " + std::to_string(cell->tile.frame) + "\n";
      break;
    case TCellKind::Empty:
      text += "tile none\n";
      break;
  }
  const std::string folder = GraphicsFolder(path);
  // An empty cell gets no "attr" line at all, while a cell with a tile gets "unknown" when the
  // attributes could not be loaded. A reader of the output can thus tell the two cases apart.
  if (cell->tile.kind != TCellKind::Empty) {
    const TGameAttributes attributes = LoadGameAttributes(folder);
    text += "attr " +
            (attributes.attributes ? AttributeNames(attributes.attributes->OfWord(cell->word))
                                   : std::string("unknown")) +
            "\n";
  }
  text += BackdropLine(FindLevelBackdrop(folder, level->Backdrop)) + "\n";
  // Both lists hold indexes into level->Actors rather than actors, so they are good only for this
  // level and while its actor list stays unchanged.
  for (const size_t i : cell->placed) text += "actor " + Placement(level->Actors[i]) + "\n";
  for (const size_t i : cell->over) text += "over " + Placement(level->Actors[i]) + "\n";
  return PrintOut(text);
}

int CmdCensus(const TToolContext& ctx) {
  if (ctx.args.size() != 1) return UsageError(ctx, "takes LEVEL");
  const std::unique_ptr<TVantorMap> level = LoadToolLevel(ctx.args[0]);
  if (!level) return 1;
  std::string text;
  // A line holds the type, how many are placed and where the first one is: three actors of type
  // 12, the first at 5, 7, give "12", "3" and "5,7" with tabs between. The total below counts
  // actors, not types, so it equals the sum of the counts when the census covers them all.
  for (const TTypeCount& entry : Census(*level)) {
    text += std::to_string(entry.type) + "\t" + std::to_string(entry.count) + "\t" +
            std::to_string(entry.first.PosX) + "," + std::to_string(entry.first.PosY) + "\n";
  }
  text += "total\t" + std::to_string(level->Actors.size()) + "\n";
  return PrintOut(text);
}

}  // namespace vantor
