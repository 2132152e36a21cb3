/*
 * Turns the index of a picture container into a TPicsStructure and prints that structure as text.
 * The path overload opens the file and hands it to the stream overload, which reads the header and
 * then calls the two entry readers once per counted entry. Reading is strictly sequential with no
 * seek, so the order of the read calls is the file format itself. FormatPicsIndex works from the
 * filled structure and needs no stream.
 */
#include "codec/pics.h"

#include <cinttypes>
#include <cstdio>

#include "formats/game_folder.h"

namespace vantor {

namespace {

// A stored position in 16-byte units, multiplied out with 32-bit wrap-around.
int32_t Units16(uint32_t stored) {
  // The product is formed unsigned because signed overflow would be undefined. A stored 0x10000001
  // gives 0x10, and 0x08000000 comes out as -2147483648.
  return static_cast<int32_t>(stored * 16u);
}

std::string HexBytes(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // Through uint8_t, since a plain char may be negative and would then index before the table.
    // Byte 0xC3 gives "C3", and a zero byte gives "00".
    const auto b = static_cast<uint8_t>(c);
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

}  // namespace

// Consumes 2 + 2 + 4 + 8 = 16 bytes, which leaves the stream at the next entry.
std::unique_ptr<TImageEntry> ReadPicsImageEntry(TStream* stream) {
  if (stream == nullptr) return nullptr;
  auto entry = std::make_unique<TImageEntry>();
  entry->Width = stream->ReadShort();
  entry->Height = stream->ReadShort();
  entry->Offset = stream->ReadInt();
  entry->Name = stream->ReadString(8);
  return entry;
}

// Consumes 2 + 2 + 4 + 4 + 8 + 12 = 32 bytes; a field read at another width would shift all
// entries after it.
std::unique_ptr<TSpriteEntry> ReadPicsSpriteEntry(TStream* stream) {
  if (stream == nullptr) return nullptr;
  auto entry = std::make_unique<TSpriteEntry>();
  entry->Width = stream->ReadShort();
  entry->Height = stream->ReadShort();
  entry->Offset = stream->ReadInt();
  entry->MaskOffset = stream->ReadInt();
  entry->HitBox = stream->ReadLong();
  entry->Name = stream->ReadString(12);
  return entry;
}

std::unique_ptr<TPicsStructure> ReadPicsStructure(TStream* source) {
  if (source == nullptr) return nullptr;
  auto pics = std::make_unique<TPicsStructure>();
  source->ReadShort();
  // In stored order, not by name: moving a pointer in this list assigns the position to another
  // field.
  int32_t* const positions[] = {
      &pics->FontStart,      &pics->TileStart,         &pics->ImageStart,
      &pics->SpriteStart,    &pics->ImageEntriesStart, &pics->SpriteEntriesStart,
      &pics->BluePlaneStart, &pics->GreenPlaneStart,   &pics->RedPlaneStart};
  for (int32_t* field : positions) *field = Units16(source->ReadUInt());
  // This position is stored in 16 bits, unlike the nine before it, so it is read apart from the
  // loop.
  pics->IntensityPlaneStart = Units16(source->ReadShort());
  pics->FontCount = source->ReadShort();
  pics->TileCount = source->ReadShort();
  pics->ImageCount = source->ReadShort();
  pics->SpriteCount = source->ReadShort();
  // The counts are 16-bit, so these tables stay below 65536 entries each.
  pics->Images.reserve(static_cast<size_t>(pics->ImageCount));
  // The entry readers return null just for a null stream, which was ruled out above, so the result
  // can be dereferenced. Images must come before sprites.
  for (int32_t i = 0; i < pics->ImageCount; ++i)
    pics->Images.push_back(*ReadPicsImageEntry(source));
  pics->Sprites.reserve(static_cast<size_t>(pics->SpriteCount));
  for (int32_t i = 0; i < pics->SpriteCount; ++i) {
    pics->Sprites.push_back(*ReadPicsSpriteEntry(source));
  }
  return pics;
}

// The file is released on return; the structure holds copies and keeps no pointer to the stream.
std::unique_ptr<TPicsStructure> ReadPicsStructure(const std::string& source) {
  TStreamPtr file = OpenGamePath(source);
  if (!file) return nullptr;
  return ReadPicsStructure(file.get());
}

std::string FormatPicsIndex(const TPicsStructure& pics) {
  std::string text;
  // Names are appended apart from this buffer, so their length does not matter here. The longest
  // formatted piece, a sprite's numbers, stays below 100 characters.
  char line[160];
  // Widened to int64_t so that one format serves both the 16-bit and the 32-bit fields.
  const std::pair<const char*, int64_t> numbers[] = {
      {"FontStart", pics.FontStart},
      {"TileStart", pics.TileStart},
      {"ImageStart", pics.ImageStart},
      {"SpriteStart", pics.SpriteStart},
      {"ImageEntriesStart", pics.ImageEntriesStart},
      {"SpriteEntriesStart", pics.SpriteEntriesStart},
      {"BluePlaneStart", pics.BluePlaneStart},
      {"GreenPlaneStart", pics.GreenPlaneStart},
      {"RedPlaneStart", pics.RedPlaneStart},
      {"IntensityPlaneStart", pics.IntensityPlaneStart},
      {"FontCount", pics.FontCount},
      {"TileCount", pics.TileCount},
      {"ImageCount", pics.ImageCount},
      {"SpriteCount", pics.SpriteCount},
  };
  for (const auto& [name, value] : numbers) {
    std::snprintf(line, sizeof line, "%s=%" PRId64 "\n", name, value);
    text += line;
  }
  // Goes by the length of the table, not by ImageCount, so a structure filled by other means stays
  // within bounds.
  for (size_t i = 0; i < pics.Images.size(); ++i) {
    const TImageEntry& e = pics.Images[i];
    std::snprintf(line, sizeof line, "image %zu %u %u %" PRId32 " ", i, unsigned{e.Width},
                  unsigned{e.Height}, e.Offset);
    text += line;
    text += HexBytes(e.Name);
    text += '\n';
  }
  for (size_t i = 0; i < pics.Sprites.size(); ++i) {
    const TSpriteEntry& e = pics.Sprites[i];
    std::snprintf(line, sizeof line, "sprite %zu %u %u %" PRId32 " %" PRId32 " %" PRIu64 " ", i,
                  unsigned{e.Width}, unsigned{e.Height}, e.Offset, e.MaskOffset, e.HitBox);
    text += line;
    text += HexBytes(e.Name);
    text += '\n';
  }
  return text;
}

}  // namespace vantor
