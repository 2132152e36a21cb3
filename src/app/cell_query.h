// Questions about a level's cells and actors: what one cell holds (`vantor-tool at`, the
// inspector line, a click), and how many actors of each type it places (`vantor-tool census`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/draw_pass.h"
#include "formats/level_map.h"
#include "graphics/level_graphics.h"

namespace vantor {

struct TCellContents {
  int32_t col = 0;
  int32_t row = 0;
  uint16_t word = 0;
  TCellImage tile;
  std::vector<size_t> placed;  // indexes into Actors of the actors placed on the cell
  std::vector<size_t> over;    // the other actors whose picture lies on the cell
  // Both lists in file order.

  size_t ActorCount() const { return placed.size() + over.size(); }
  // The first actor of the list, placed before over; none when there is none.
  std::optional<size_t> First() const;
  // The actor drawn on top of the cell: the last in file order of both lists.
  std::optional<size_t> Top() const;
};

bool CellInMap(const TVantorMap& level, int64_t col, int64_t row);

// A cell word as "0x" and 4 upper-case hexadecimal digits.
std::string CellWordText(uint16_t word);

// What cell (col, row) holds, with the actors' pictures of display `mode` (PictureOnCell);
// none when the cell lies outside the map.
std::optional<TCellContents> CellContents(const TVantorMap& level, const TLevelGraphics& graphics,
                                          uint8_t mode, int32_t col, int32_t row);

struct TTypeCount {
  uint16_t type = 0;
  size_t count = 0;
  TVantorActorStruct first;  // the first placement in file order
};
// One entry per actor type the level places, ascending by type.
std::vector<TTypeCount> Census(const TVantorMap& level);
// How many actors of `type` the level places.
size_t CountType(const TVantorMap& level, uint16_t type);

}  // namespace vantor
