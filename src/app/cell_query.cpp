/*
 * Answers questions about a level by reading its cell words and actor list, changing neither. A
 * cell lookup checks the bounds, decodes the word, then walks the actors once, filing indexes into
 * two lists from which First and Top pick. Those indexes hold only while the level's actor list
 * keeps its order.
 */
#include "app/cell_query.h"

#include <algorithm>
#include <map>

#include "app/actor_picture.h"

namespace vantor {

std::optional<size_t> TCellContents::First() const {
  if (!placed.empty()) return placed.front();
  if (!over.empty()) return over.front();
  return std::nullopt;
}

std::optional<size_t> TCellContents::Top() const {
  if (placed.empty() && over.empty()) return std::nullopt;
  if (placed.empty()) return over.back();
  if (over.empty()) return placed.back();
  // Both lists ascend, so the larger of their last indexes is the latest actor in file order.
  return std::max(placed.back(), over.back());
}

std::string CellWordText(uint16_t word) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  // Takes the highest digit first: 0x0A3F gives 0, A, 3, F, leading zero kept.
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(word >> shift) & 15];
  return text;
}

bool CellInMap(const TVantorMap& level, int64_t col, int64_t row) {
  // The last test also turns away cells inside the stated size when TileMap holds fewer words.
  return col >= 0 && row >= 0 && col < level.MapWidth && row < level.MapHeight &&
         static_cast<size_t>(col + row * level.MapWidth) < level.TileMap.size();
}

std::optional<TCellContents> CellContents(const TVantorMap& level, const TLevelGraphics& graphics,
                                          uint8_t mode, int32_t col, int32_t row) {
  if (!CellInMap(level, col, row)) return std::nullopt;
  TCellContents cell;
  cell.col = col;
  cell.row = row;
  cell.word = level.TileMap[static_cast<size_t>(col) + static_cast<size_t>(row) * level.MapWidth];
  cell.tile = DecodeCell(cell.word);
  for (size_t i = 0; i < level.Actors.size(); ++i) {
    const TVantorActorStruct& actor = level.Actors[i];
    if (actor.PosX == col && actor.PosY == row) {
      // An actor placed here skips the picture test, so ActorCount never counts it twice.
      cell.placed.push_back(i);
    } else if (PictureOnCell(ActorPicture(actor.ActorType, graphics, mode), actor, col, row)) {
      cell.over.push_back(i);
    }
  }
  return cell;
}

std::vector<TTypeCount> Census(const TVantorMap& level) {
  std::map<uint16_t, TTypeCount> byType;
  for (const TVantorActorStruct& actor : level.Actors) {
    auto [entry, added] = byType.try_emplace(actor.ActorType);
    // Only a type's first actor is stored; the count starts at 0 because the next line counts that
    // actor too.
    if (added) entry->second = {actor.ActorType, 0, actor};
    ++entry->second.count;
  }
  std::vector<TTypeCount> counts;
  counts.reserve(byType.size());
  for (const auto& [type, count] : byType) counts.push_back(count);
  return counts;
}

size_t CountType(const TVantorMap& level, uint16_t type) {
  return static_cast<size_t>(
      std::count_if(level.Actors.begin(), level.Actors.end(),
                    [type](const TVantorActorStruct& a) { return a.ActorType == type; }));
}

}  // namespace vantor
