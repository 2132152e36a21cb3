/*
 * Builds the report text from the map size and two packed bytes, Backdrop and Music, then shows it
 * in a dialog. With Backdrop 0xA3, the low five bits give 3 (BDROCKTK.MNI), and rain and
 * X-scrolling read "yes", Y-scrolling "no".
 */
#include "app/report.h"

namespace vantor {

const char* YesNo(uint8_t flag) {
  return flag != 0 ? "yes" : "no";
}

// Five bits reach 31 but the table ends at 25, so 26 to 31 come out as digits.
std::string BackdropName(uint8_t number) {
  return number < BackdropNames.size() ? BackdropNames[number] : std::to_string(number);
}

std::string MusicName(uint8_t number) {
  return number < MusicNames.size() ? MusicNames[number] : std::to_string(number);
}

std::string LevelReport(const TVantorMap& level) {
  const uint8_t backdrop = level.Backdrop;
  const uint8_t music = level.Music;
  std::string text = "Map size:\t\t";
  text += std::to_string(level.MapWidth);
  text += " x ";
  text += std::to_string(level.MapHeight);
  text += "\n\nBackdrop:\t";
  text += BackdropName(backdrop & 0x1F);
  text += "\nMusic:\t\t";
  // Music 0x2A splits into 5 (MTEKWRD.MNI) and animation type 2.
  text += MusicName(static_cast<uint8_t>(music >> 3));
  text += "\nAnimation type:\t";
  text += std::to_string(music & 0x07);
  text += "\nRain:\t\t";
  text += YesNo(backdrop & 0x20);
  text += "\nX-scrolling BD:\t";
  text += YesNo(backdrop & 0x80);
  text += "\nY-scrolling BD:\t";
  text += YesNo(backdrop & 0x40);
  return text;
}

void ShowLevelReport(const TVantorMap& level, TDialogs& dialogs, const std::string& caption,
                     TKeyRepeat& repeat, TKeyboard& keyboard) {
  dialogs.Report(caption, LevelReport(level));
  repeat.FlushAllKeys(keyboard);
}

}  // namespace vantor
