// graphics.json: which picture of a graphics export holds which graphics file, and for each
// actor info file its rows and frame records in file order with the picture of each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec/game_pictures.h"

namespace vantor {

inline constexpr const char* kGraphicsManifestName = "graphics.json";

// A tile, font or backdrop file and its sheet.
struct TManifestSheet {
  std::string file;     // the game's name of it, "TILES.MNI"
  std::string picture;  // "solid.png"
  TCellCoding coding = TCellCoding::Solid;
  int cells = 0;
  bool operator==(const TManifestSheet&) const = default;
};

// One frame record of an actor info file and the picture it uses; records that share an
// offset and a size share one picture. No picture for an empty frame (width or height 0)
// and for one that was not exported (outside the graphics file, or over the budget).
struct TManifestRecord {
  uint16_t height = 0;  // cells
  uint16_t width = 0;   // cells
  int32_t offset = 0;   // as the info file stores it
  std::string picture;  // "actors/003-01.png", or empty
  bool operator==(const TManifestRecord&) const = default;
};

// An actor info file with its graphics file.
struct TManifestActors {
  std::string info;      // "ACTRINFO.MNI"
  std::string graphics;  // "ACTORS.MNI"
  std::vector<std::vector<TManifestRecord>> rows;
  bool operator==(const TManifestActors&) const = default;
};

struct TGraphicsManifest {
  std::vector<TManifestSheet> sheets;
  std::vector<TManifestActors> actorSets;
  bool operator==(const TGraphicsManifest&) const = default;
};

// The JSON text: a version, the picture and layout rules in words, the sheets, and the actor
// sets with one record a line.
std::string WriteGraphicsManifest(const TGraphicsManifest& manifest);
// False with `problem` ("is not JSON: ...", "sheets[2].cells is not a whole number from 1 to
// 65535", ...) when the text is no manifest this program writes: a missing or mistyped field,
// a picture name that is not a plain relative path ending in .png, a file name that is not a
// plain file name, or two uses of one picture that disagree.
bool ReadGraphicsManifest(std::string_view text, TGraphicsManifest& manifest, std::string& problem);

// True when `name` is a relative path of plain file names (no "..", no empty part) whose
// last part ends in ".png" in any case.
bool IsPictureName(std::string_view name);

}  // namespace vantor
