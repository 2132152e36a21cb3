// What stands for an actor on the screen: its own image, its placeholder cell or its type
// number. The draw pass draws it and hit-testing and the highlight frames measure it, all
// from this one choice.
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/level_map.h"
#include "graphics/level_graphics.h"
#include "platform/font.h"
#include "platform/image.h"

namespace vantor {

enum class TPictureKind : uint8_t { OwnImage, Placeholder, Number };

struct TActorPicture {
  TPictureKind kind = TPictureKind::Number;
  const TImage* image = nullptr;  // OwnImage: the slot's image; Placeholder: the sheet
  int frame = 0;                  // the frame drawn: 0 of an own image, ActorType of the sheet
};

// The picture of an actor of `type` in display `mode`: the type number when the mode is 1,
// when there is no placeholder sheet, or when the type has no slot and no sheet cell (304 and
// above); otherwise in mode 0 the image in the type's slot if it holds one, and else the
// type's cell of the placeholder sheet.
TActorPicture ActorPicture(uint16_t type, const TLevelGraphics& graphics, uint8_t mode);

// The decimal text of a type number, written into `buffer` (no leading zeros).
std::string_view TypeDigits(uint16_t type, char (&buffer)[8]);

// A rectangle in virtual pixels relative to the point the picture is drawn at (the actor's
// cell corner): the image's frame placed by its handle, or the text's extent.
struct TPictureBox {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TPictureBox&) const = default;
};
// `font` measures numbers: the drawing layer's current font, which the draw pass writes them in.
TPictureBox PictureBox(const TActorPicture& picture, uint16_t type, const TFont& font);

// Whether the picture of `actor` counts as lying on cell (col, row) at zoom 1: an own image
// wherever one of its pixels of alpha 128 or more falls inside the cell's 8 x 8 pixels, a
// placeholder cell or a number only on the cell where the actor is placed.
bool PictureOnCell(const TActorPicture& picture, const TVantorActorStruct& actor, int32_t col,
                   int32_t row);

}  // namespace vantor
