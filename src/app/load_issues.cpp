/*
 * Words each load issue twice: as the text of a message box and as a plain phrase that follows a
 * file name. ShowIssues hands both wordings to the dialogs, in the order of the list. Each wording
 * is a switch on the issue's kind, and the kind decides which of `at`, `count` and `value` get
 * printed, so a new kind needs a case in both.
 */
#include "app/load_issues.h"

#include <cstdio>

#include "formats/level_map.h"
#include "formats/tile_attributes.h"
#include "graphics/backdrop.h"

namespace vantor {

namespace {

// The readers refuse what would need more memory than this.
constexpr const char* kReaderLimit = "256 MiB";

// Only the low 16 bits are kept, so a negative value still prints as four digits: -8 gives 0xFFF8.
std::string Hex4(int64_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value & 0xFFFF));
  return text;
}

// The shift rounds down to whole mebibytes: 1572864 bytes, one and a half, read as "1 MiB".
std::string Mib(int64_t bytes) {
  return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace

std::string IssueBoxText(const TLoadIssue& issue) {
  const std::string& file = issue.file;
  switch (issue.kind) {
    case TLoadIssueKind::ActorWordsNotTriple:
      return "ERROR in ActorCount calculation!!";
    case TLoadIssueKind::CellCountNotExact:
      return file + " has unexpected size of MapData:: " + std::to_string(issue.count);
    case TLoadIssueKind::MapWidthZero:
      return "Map width is 0";
    case TLoadIssueKind::MapTooLarge:
      return (file.empty() ? std::string("The level") : file) +
             " is too large: its map would need more than " + kReaderLimit;
    case TLoadIssueKind::CellWordMisaligned:
      return "ERROR: Map element " + std::to_string(issue.at) + " is not 0 (mod 8)";
    // The box holds nothing but the row number; the frame count appears only in IssueWords.
    case TLoadIssueKind::InfoRowOverlong:
      return std::to_string(issue.at);
    case TLoadIssueKind::InfoTooLarge:
      return (file.empty() ? std::string("The actor info") : file) +
             " is too large: its frames would need more than " + kReaderLimit;
    case TLoadIssueKind::TileSheetUnreadable:
      return "Error loading '" + file + "' as pixmap!";
    case TLoadIssueKind::PlaceholderSheetTooLarge:
      return "'" + file + "' is larger than a placeholder sheet can be (" + Mib(issue.count) +
             "), so it is not read";
    case TLoadIssueKind::PlayerPictureMissing:
      return "error";
    // These two kinds borrow the plain phrase, so a change to it in IssueWords changes their boxes
    // as well.
    case TLoadIssueKind::BackdropTooShort:
    case TLoadIssueKind::TileAttributesTooShort:
      return file + ": " + IssueWords(issue);
  }
  return {};
}

// Leaves the file name out for the caller to put in front; phrases such as "is too large" have no
// subject without it.
std::string IssueWords(const TLoadIssue& issue) {
  switch (issue.kind) {
    case TLoadIssueKind::ActorWordsNotTriple:
      return "the actor list holds " + std::to_string(issue.count) +
             " words, not a multiple of 3; the words left over are read as cells";
    case TLoadIssueKind::CellCountNotExact:
      return "the map holds " + std::to_string(issue.count) + " cell words, not " +
             std::to_string(kLevelCellWords);
    case TLoadIssueKind::MapWidthZero:
      return "the map is 0 cells wide";
    case TLoadIssueKind::MapTooLarge:
      return "is too large: its " + std::to_string(issue.count) +
             " cell words would need more than " + kReaderLimit;
    // With `at` 5 and `value` 12 this reads "cell word 5 (from 0) is 0x000C, not a multiple of 8".
    case TLoadIssueKind::CellWordMisaligned:
      return "cell word " + std::to_string(issue.at) + " (from 0) is " + Hex4(issue.value) +
             ", not a multiple of 8";
    case TLoadIssueKind::InfoRowOverlong:
      return "row " + std::to_string(issue.at) + " has " + std::to_string(issue.count) +
             " frames, more than 255";
    case TLoadIssueKind::InfoTooLarge:
      // The std::string comes first because two C strings cannot be joined with +.
      return std::string("is too large: the frames of its rows would need more than ") +
             kReaderLimit;
    case TLoadIssueKind::TileSheetUnreadable:
      return "cannot be read as a tile sheet";
    case TLoadIssueKind::PlaceholderSheetTooLarge:
      return "is larger than a placeholder sheet can be (" + Mib(issue.count) +
             "), so it is not read";
    case TLoadIssueKind::PlayerPictureMissing:
      return "gives no player picture (row 0, frame 27, drawn from PLAYERS.MNI beside it)";
    case TLoadIssueKind::BackdropTooShort:
      return "holds " + std::to_string(issue.count) + " bytes, fewer than the " +
             std::to_string(kBackdropBytes) + " of a backdrop";
    case TLoadIssueKind::TileAttributesTooShort:
      return "holds " + std::to_string(issue.count) + " bytes, fewer than the " +
             std::to_string(kTileAttributeBytes) + " of the tile attributes";
  }
  // Reached only by a kind with no case above, which gives an empty text.
  return {};
}

void ShowIssues(TDialogs& dialogs, const std::string& caption, const TLoadIssues& issues) {
  for (const TLoadIssue& issue : issues) {
    dialogs.NotifyIssue(caption, IssueBoxText(issue), issue.file, IssueWords(issue));
  }
}

}  // namespace vantor
