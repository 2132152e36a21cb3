/*
 * Writes the description of a graphics export as JSON text and reads it back with its values
 * checked. The writer builds the text by hand in a fixed order and layout, so equal manifests give
 * equal text. The reader parses the text, then passes each list entry to a TReader, which stops at
 * the first bad value and leaves one line naming its path. Once all entries have passed on their
 * own, PicturesAgree compares them with each other. After a failure the caller's manifest may be
 * partly filled.
 */
#include "codec/graphics_manifest.h"

#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "platform/path.h"

namespace vantor {

namespace {

using json = nlohmann::json;

// ReadGraphicsManifest accepts this exact text only, so changing it makes every manifest written
// before unreadable.
constexpr const char* kFormat = "vantor graphics export 1";

// This text and kLayoutText explain the export to whoever opens the manifest. The reader looks at
// neither, nor at any other key it does not ask for.
constexpr const char* kPicturesText =
    "8-bit palette PNGs: index c (0 to 15) is colour c of the 16, opaque; in pictures with a "
    "mask, index 16 + c is colour c with alpha 0. Import also takes RGBA and grey PNGs in "
    "these colours. Cell k of a sheet lies at x = 8 (k mod 40), y = 8 (k div 40); a frame "
    "picture is 8 x width by 8 x height pixels.";

// In the rule's numbers, position 70000 is 1 x 65535 + 4465 and gets the offset 65536 + 4465 =
// 70001. Nothing here computes offsets; the text must be kept in step with the code that does.
constexpr const char* kLayoutText =
    "A frame picture of the recorded size is written back at its offset. When a picture's "
    "size changes, the actor graphics file is laid out anew: every picture once, in the order "
    "of the info file's records, from byte 0; a frame that would cross a boundary of the "
    "65535-byte blocks starts at the next block instead (zero bytes fill the gap); a frame "
    "at file position p gets the offset (p div 65535) x 65536 + (p mod 65535), which the "
    "reader turns back into p; an empty frame gets the offset of the position where the next "
    "frame would start. Records that share a picture share its new offset.";

// These names must match the ones TReader::Sheet accepts, or a written manifest could not be read
// back. The last return serves only values outside the enumeration.
const char* CodingName(TCellCoding coding) {
  switch (coding) {
    case TCellCoding::Solid:
      return "solid";
    case TCellCoding::Masked:
      return "masked";
    case TCellCoding::FontMask:
      return "font";
  }
  return "solid";
}

// A JSON string of printable ASCII (the only names the manifest holds), other bytes escaped.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a byte from 0x80 up would be negative and index kHex out of range
    // below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Bytes from 0x80 up are refused whether char is signed (they are below 0x20) or unsigned (they
// are above 0x7E). An empty text passes.
bool IsPrintableAscii(std::string_view text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

bool IsGameFileName(std::string_view name) {
  return IsPlainFileName(name) && IsPrintableAscii(name) && name.size() <= 255;
}

// The reader's state: the path of the value in hand, for the one line a problem gives.
class TReader {
 public:
  // Set only by Fail, so it has a meaning only after a method has returned false.
  std::string problem;

  // Returns false in every case, so a check can report and leave in a single return statement.
  bool Fail(const std::string& where, const std::string& what) {
    problem = where + " " + what;
    return false;
  }

  bool Text(const json& object, const char* key, const std::string& where, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return Fail(where + "." + key, "is not a text");
    out = it->get<std::string>();
    return true;
  }

  // Both bounds are allowed values. `out` is written only on success.
  bool Whole(const json& object, const char* key, const std::string& where, int64_t low,
             int64_t high, int64_t& out) {
    const auto it = object.find(key);
    const std::string at = where + "." + key;
    const std::string range =
        "is not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    // A number with a fraction or exponent, even 3.0, is parsed as floating point and refused
    // here.
    if (it == object.end() || !it->is_number_integer()) return Fail(at, range);
    // A value above the int64_t maximum would turn negative in a plain cast and might then pass a
    // range that allows negative numbers. Clamped, it stays above every upper bound used here and
    // is refused.
    const int64_t value = it->is_number_unsigned()
                              ? static_cast<int64_t>(std::min<uint64_t>(
                                    it->get<uint64_t>(), std::numeric_limits<int64_t>::max()))
                              : it->get<int64_t>();
    if (value < low || value > high) return Fail(at, range);
    out = value;
    return true;
  }

  bool FileName(const json& object, const char* key, const std::string& where, std::string& out) {
    if (!Text(object, key, where, out)) return false;
    if (!IsGameFileName(out)) return Fail(where + "." + key, "is not a plain file name");
    return true;
  }

  // Null is accepted only where `optional` is set, and becomes the empty name that
  // WriteGraphicsManifest writes as null again. A missing key is refused in either case.
  bool Picture(const json& object, const std::string& where, bool optional, std::string& out) {
    const auto it = object.find("picture");
    if (optional && it != object.end() && it->is_null()) {
      out.clear();
      return true;
    }
    // The type test must come before the conversion: get throws on a value that is no string, and
    // ReadGraphicsManifest catches parse errors only.
    if (it == object.end() || !it->is_string() || !IsPictureName(it->get<std::string>())) {
      return Fail(where + ".picture", optional
                                          ? "is neither null nor a relative path ending in .png"
                                          : "is not a relative path ending in .png");
    }
    out = it->get<std::string>();
    return true;
  }

  bool Sheet(const json& value, const std::string& where, TManifestSheet& sheet) {
    if (!value.is_object()) return Fail(where, "is not an object");
    std::string coding;
    int64_t cells = 0;
    // The checks run in this order and stop at the first failure, so the problem reported is the
    // first one in the entry.
    if (!FileName(value, "file", where, sheet.file) ||
        !Picture(value, where, false, sheet.picture) || !Text(value, "coding", where, coding) ||
        !Whole(value, "cells", where, 1, 65535, cells)) {
      return false;
    }
    // The names are matched exactly, in lower case, as CodingName writes them.
    if (coding == "solid") {
      sheet.coding = TCellCoding::Solid;
    } else if (coding == "masked") {
      sheet.coding = TCellCoding::Masked;
    } else if (coding == "font") {
      sheet.coding = TCellCoding::FontMask;
    } else {
      return Fail(where + ".coding", "is not one of solid, masked and font");
    }
    sheet.cells = static_cast<int>(cells);
    return true;
  }

  bool Record(const json& value, const std::string& where, TManifestRecord& record) {
    if (!value.is_object()) return Fail(where, "is not an object");
    int64_t height = 0, width = 0, offset = 0;
    if (!Whole(value, "height", where, 0, 65535, height) ||
        !Whole(value, "width", where, 0, 65535, width) ||
        !Whole(value, "offset", where, std::numeric_limits<int32_t>::min(),
               std::numeric_limits<int32_t>::max(), offset) ||
        !Picture(value, where, true, record.picture)) {
      return false;
    }
    // The ranges checked above make these three casts lossless.
    record.height = static_cast<uint16_t>(height);
    record.width = static_cast<uint16_t>(width);
    record.offset = static_cast<int32_t>(offset);
    // A frame without cells has no pixels to store, so it must have a null picture. The reverse is
    // not demanded: a record with a size may also have null.
    if ((height == 0 || width == 0) && !record.picture.empty()) {
      return Fail(where + ".picture", "is given for an empty frame");
    }
    return true;
  }

  bool Actors(const json& value, const std::string& where, TManifestActors& set) {
    if (!value.is_object()) return Fail(where, "is not an object");
    if (!FileName(value, "info", where, set.info) ||
        !FileName(value, "graphics", where, set.graphics)) {
      return false;
    }
    const auto rows = value.find("rows");
    // The list may be empty, and so may each row in it.
    if (rows == value.end() || !rows->is_array() || rows->size() > 65535) {
      return Fail(where + ".rows", "is not a list of at most 65535 rows");
    }
    // The rows, and below the records of each row, are created first so that Record can fill them
    // in place.
    set.rows.resize(rows->size());
    for (size_t r = 0; r < rows->size(); ++r) {
      const json& row = (*rows)[r];
      // With the record's index added below, a problem reads like "actors[0].rows[2][5].width is
      // not a whole number from 0 to 65535".
      const std::string rowWhere = where + ".rows[" + std::to_string(r) + "]";
      if (!row.is_array()) return Fail(rowWhere, "is not a list of frame records");
      set.rows[r].resize(row.size());
      for (size_t f = 0; f < row.size(); ++f) {
        if (!Record(row[f], rowWhere + "[" + std::to_string(f) + "]", set.rows[r][f])) {
          return false;
        }
      }
    }
    return true;
  }
};

// Every picture is used by one sheet, or by records of one actor set that agree on its
// size and offset.
bool PicturesAgree(const TGraphicsManifest& manifest, std::string& problem) {
  // Every game file is named once, as the game matches names.
  std::set<std::string> files;
  // Names are compared in upper case, so "TILES.BIN" and "tiles.bin" clash. The set is shared by
  // sheet files, info files and graphics files, so a name may not return in another role either.
  auto named = [&files, &problem](const std::string& where, const std::string& file) {
    if (files.insert(UpperCase(file)).second) return true;
    problem = where + " " + Quoted(file) + " is named twice";
    return false;
  };
  for (size_t i = 0; i < manifest.sheets.size(); ++i) {
    if (!named("sheets[" + std::to_string(i) + "].file", manifest.sheets[i].file)) return false;
  }
  for (size_t i = 0; i < manifest.actorSets.size(); ++i) {
    const std::string where = "actors[" + std::to_string(i) + "]";
    if (!named(where + ".info", manifest.actorSets[i].info) ||
        !named(where + ".graphics", manifest.actorSets[i].graphics)) {
      return false;
    }
  }
  // picture -> (owner, height, width, offset); owner -1 for a sheet.
  std::map<std::string, std::tuple<int, int, int, int64_t>> uses;
  for (size_t i = 0; i < manifest.sheets.size(); ++i) {
    const std::string& picture = manifest.sheets[i].picture;
    // No actor set has the index -1, so a record that names a sheet's picture always differs from
    // this entry and is refused in the loop below.
    if (!uses.emplace(picture, std::make_tuple(-1, 0, 0, int64_t{0})).second) {
      problem = "sheets[" + std::to_string(i) + "].picture " + Quoted(picture) +
                " is the picture of another file too";
      return false;
    }
  }
  for (size_t s = 0; s < manifest.actorSets.size(); ++s) {
    const TManifestActors& set = manifest.actorSets[s];
    for (size_t r = 0; r < set.rows.size(); ++r) {
      for (size_t f = 0; f < set.rows[r].size(); ++f) {
        const TManifestRecord& record = set.rows[r][f];
        // An empty name means no picture, and any number of records may have none.
        if (record.picture.empty()) continue;
        // The set's index is part of the comparison: records of two actor sets cannot share a
        // picture even when size and offset are equal.
        const auto use = std::make_tuple(static_cast<int>(s), int{record.height}, int{record.width},
                                         int64_t{record.offset});
        // When the picture is already known, emplace changes nothing and returns the first user's
        // entry. Two records of 3 x 2 cells at offset 400 may share a picture; a third one at
        // offset 640 may not.
        const auto [it, added] = uses.emplace(record.picture, use);
        if (!added && it->second != use) {
          problem = "actors[" + std::to_string(s) + "].rows[" + std::to_string(r) + "][" +
                    std::to_string(f) + "].picture " + Quoted(record.picture) +
                    " is used by a record of another size or offset, or by another file";
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace

// Checks each part between slashes as a plain file name, so "actors/hero.png" is tested as
// "actors" and "hero.png". The 255-byte limit applies to the whole path.
bool IsPictureName(std::string_view name) {
  if (name.empty() || !IsPrintableAscii(name) || name.size() > 255) return false;
  size_t start = 0;
  while (true) {
    const size_t end = name.find('/', start);
    // For the last part `end` is npos and the length becomes huge; substr cuts it at the end of
    // the name.
    const std::string_view part = name.substr(start, end - start);
    if (!IsPlainFileName(part)) return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // The length test keeps the subtraction from wrapping and refuses a bare ".png". The extension
  // may be in either case.
  return name.size() > 4 && UpperCase(name.substr(name.size() - 4)) == ".PNG";
}

// Writes what it is given without checking it; a manifest that breaks the reader's rules still
// gives a text, which ReadGraphicsManifest then refuses.
std::string WriteGraphicsManifest(const TGraphicsManifest& manifest) {
  std::string text = "{\n";
  text += "  \"format\": " + Quoted(kFormat) + ",\n";
  text += "  \"pictures\": " + Quoted(kPicturesText) + ",\n";
  text += "  \"layout\": " + Quoted(kLayoutText) + ",\n";
  text += "  \"sheets\": [";
  for (size_t i = 0; i < manifest.sheets.size(); ++i) {
    const TManifestSheet& sheet = manifest.sheets[i];
    // The separator goes before each entry, so no comma follows the last one, which JSON would not
    // allow.
    text += i == 0 ? "\n" : ",\n";
    text += "    {\"file\": " + Quoted(sheet.file) + ", \"picture\": " + Quoted(sheet.picture) +
            ", \"coding\": " + Quoted(CodingName(sheet.coding)) +
            ", \"cells\": " + std::to_string(sheet.cells) + "}";
  }
  // An empty list closes on the line that opened it, as "[]"; the actor sets, their rows and the
  // records of a row follow the same pattern.
  text += manifest.sheets.empty() ? "],\n" : "\n  ],\n";
  text += "  \"actors\": [";
  for (size_t s = 0; s < manifest.actorSets.size(); ++s) {
    const TManifestActors& set = manifest.actorSets[s];
    text += s == 0 ? "\n" : ",\n";
    text += "    {\"info\": " + Quoted(set.info) + ", \"graphics\": " + Quoted(set.graphics) +
            ", \"rows\": [";
    for (size_t r = 0; r < set.rows.size(); ++r) {
      text += r == 0 ? "\n      [" : ",\n      [";
      const std::vector<TManifestRecord>& row = set.rows[r];
      for (size_t f = 0; f < row.size(); ++f) {
        const TManifestRecord& record = row[f];
        text += f == 0 ? "\n" : ",\n";
        text += "        {\"height\": " + std::to_string(record.height) +
                ", \"width\": " + std::to_string(record.width) +
                ", \"offset\": " + std::to_string(record.offset) + ", \"picture\": " +
                (record.picture.empty() ? std::string("null") : Quoted(record.picture)) + "}";
      }
      text += row.empty() ? "]" : "\n      ]";
    }
    text += set.rows.empty() ? "]}" : "\n    ]}";
  }
  text += manifest.actorSets.empty() ? "]\n" : "\n  ]\n";
  text += "}\n";
  return text;
}

bool ReadGraphicsManifest(std::string_view text, TGraphicsManifest& manifest,
                          std::string& problem) {
  // Clears the caller's manifest before anything is checked, so its earlier content is lost even
  // when the text is refused.
  manifest = {};
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    problem = "is not JSON (at byte " + std::to_string(e.byte) + ")";
    return false;
  }
  TReader reader;
  // Hands the reader's line to the caller; problems found outside the reader are written to
  // `problem` directly.
  const auto fail = [&problem, &reader] {
    problem = reader.problem;
    return false;
  };
  if (!doc.is_object()) {
    problem = "is not a JSON object";
    return false;
  }
  std::string format;
  if (!reader.Text(doc, "format", "the manifest", format)) return fail();
  // Tested before the lists, so a text of another format is reported as such and not by the first
  // field that happens to differ.
  if (format != kFormat) {
    problem = "is of the format '" + EscapedName(format) + "', not '" + kFormat + "'";
    return false;
  }
  const auto sheets = doc.find("sheets");
  const auto actors = doc.find("actors");
  if (sheets == doc.end() || !sheets->is_array()) {
    problem = "sheets is not a list";
    return false;
  }
  if (actors == doc.end() || !actors->is_array()) {
    problem = "actors is not a list";
    return false;
  }
  // Sized once before the loop, so each entry is read straight into its final place, in the order
  // of the file.
  manifest.sheets.resize(sheets->size());
  for (size_t i = 0; i < sheets->size(); ++i) {
    if (!reader.Sheet((*sheets)[i], "sheets[" + std::to_string(i) + "]", manifest.sheets[i])) {
      return fail();
    }
  }
  manifest.actorSets.resize(actors->size());
  for (size_t i = 0; i < actors->size(); ++i) {
    if (!reader.Actors((*actors)[i], "actors[" + std::to_string(i) + "]", manifest.actorSets[i])) {
      return fail();
    }
  }
  // Runs last because it relies on every name, size and offset having been read and checked.
  return PicturesAgree(manifest, problem);
}

}  // namespace vantor
