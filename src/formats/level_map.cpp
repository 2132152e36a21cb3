#include "formats/level_map.h"

#include <algorithm>

#include "formats/game_folder.h"
#include "formats/little_endian.h"

namespace vantor {

namespace {

// The largest cell array a level may need: beyond this the file is refused, so a level file
// of gigabytes cannot make the loader allocate gigabytes.
constexpr int64_t kMaxTileMapBytes = int64_t{256} * 1024 * 1024;
// Cell words are read in blocks of this many words.
constexpr int64_t kCellBlockWords = 32 * 1024;

TLoaded<TVantorMap> LoadMapFrom(TStream& stream, const std::string& sourceName) {
  TLoaded<TVantorMap> loaded;
  const auto issue = [&](TLoadIssueKind kind, int64_t at, int64_t count, int64_t value) {
    loaded.issues.push_back({kind, sourceName, at, count, value});
  };
  auto map = std::make_unique<TVantorMap>();
  map->Backdrop = stream.ReadByte();
  map->Music = stream.ReadByte();
  map->MapWidth = stream.ReadShort();
  map->ActorSize = stream.ReadShort();

  const int actorCount = map->ActorSize / kActorRecordWords;
  if (map->ActorSize % kActorRecordWords != 0) {
    issue(TLoadIssueKind::ActorWordsNotTriple, 0, map->ActorSize, 0);
  }
  // At most 21845 records of 6 bytes: bounded whatever the file holds.
  map->Actors.resize(static_cast<size_t>(actorCount));
  for (auto& actor : map->Actors) {
    actor.ActorType = stream.ReadShort();
    actor.PosX = stream.ReadShort();
    actor.PosY = stream.ReadShort();
  }

  // The cells are whatever remains of the file after the last whole actor record, in whole
  // words; an odd byte at the end is ignored.
  const int64_t remaining = std::max<int64_t>(stream.Size() - stream.Pos(), 0);
  const int64_t tileWords = remaining / 2;
  if (tileWords != kLevelCellWords) issue(TLoadIssueKind::CellCountNotExact, 0, tileWords, 0);
  if (map->MapWidth == 0) {
    issue(TLoadIssueKind::MapWidthZero, 0, 0, 0);
    return loaded;
  }
  if ((tileWords + kLoaderPadWords) * 2 > kMaxTileMapBytes) {
    issue(TLoadIssueKind::MapTooLarge, 0, tileWords, 0);
    return loaded;
  }
  // Kept in 16 bits like the width; the visible rows always lie inside the cell array.
  map->MapHeight = LevelRows(tileWords, map->MapWidth);
  map->TileMap.assign(static_cast<size_t>(tileWords + kLoaderPadWords), 0);

  std::vector<uint8_t> block(static_cast<size_t>(kCellBlockWords * 2));
  for (int64_t first = 0; first < tileWords; first += kCellBlockWords) {
    const int64_t words = std::min(kCellBlockWords, tileWords - first);
    const int64_t got = std::max<int64_t>(stream.Read(block.data(), words * 2), 0);
    // Bytes the stream did not deliver read as 0, as every typed read does.
    std::fill(block.begin() + got, block.begin() + words * 2, uint8_t{0});
    for (int64_t k = 0; k < words; ++k) {
      const auto word = static_cast<uint16_t>(block[static_cast<size_t>(2 * k)] |
                                              (block[static_cast<size_t>(2 * k + 1)] << 8));
      if (!IsLoadableCellWord(word)) {
        issue(TLoadIssueKind::CellWordMisaligned, first + k, 0, word);
        return loaded;
      }
      map->TileMap[static_cast<size_t>(first + k)] = word;
    }
  }
  loaded.value = std::move(map);
  return loaded;
}

}  // namespace

bool LevelSizeIsExact(TStream& stream) {
  const int64_t size = stream.Size();
  stream.Seek(0);
  stream.ReadByte();   // backdrop
  stream.ReadByte();   // music
  stream.ReadShort();  // width
  const int64_t actorWords = stream.ReadShort();
  stream.Seek(0);
  if (actorWords % kActorRecordWords != 0) return false;
  return (size - LevelCellsOffset(actorWords / kActorRecordWords)) / 2 == kLevelCellWords;
}

std::unique_ptr<TVantorActorStruct> ReadActorStruct(TStream* stream) {
  if (!stream) return nullptr;
  auto actor = std::make_unique<TVantorActorStruct>();
  actor->ActorType = stream->ReadShort();
  actor->PosX = stream->ReadShort();
  actor->PosY = stream->ReadShort();
  return actor;
}

TLoaded<TVantorMap> LoadMap(TStream& stream, const std::string& sourceName) {
  return LoadMapFrom(stream, sourceName);
}

TLoaded<TVantorMap> LoadMap(const std::string& path) {
  auto stream = OpenGamePath(path);
  if (!stream) return {};
  return LoadMapFrom(*stream, path);
}

std::vector<uint8_t> WriteLevel(uint8_t backdrop, uint8_t music, uint16_t width,
                                const std::vector<TVantorActorStruct>& actors,
                                const std::vector<uint16_t>& cells) {
  return WriteLevel(backdrop, music, width,
                    static_cast<uint16_t>(kActorRecordWords * actors.size()), actors, cells);
}

std::vector<uint8_t> WriteLevel(uint8_t backdrop, uint8_t music, uint16_t width, uint16_t actorSize,
                                std::span<const TVantorActorStruct> actors,
                                std::span<const uint16_t> cells) {
  std::vector<uint8_t> out;
  // One byte more, for a file that ends in half a word.
  out.reserve(static_cast<size_t>(LevelCellsOffset(static_cast<int64_t>(actors.size()))) +
              2 * cells.size() + 1);
  out.push_back(backdrop);
  out.push_back(music);
  AppendWord(out, width);
  AppendWord(out, actorSize);
  for (const auto& actor : actors) {
    AppendWord(out, actor.ActorType);
    AppendWord(out, actor.PosX);
    AppendWord(out, actor.PosY);
  }
  for (uint16_t cell : cells) AppendWord(out, cell);
  return out;
}

std::vector<uint8_t> WriteLevelFile(const TLevelFile& level) {
  const TVantorMap& m = level.map;
  const std::span<const uint16_t> words(m.TileMap);
  std::vector<uint8_t> out = WriteLevel(m.Backdrop, m.Music, m.MapWidth, m.ActorSize, m.Actors,
                                        words.first(static_cast<size_t>(CellWordCount(m))));
  if (level.trailingByte) out.push_back(*level.trailingByte);
  return out;
}

}  // namespace vantor
