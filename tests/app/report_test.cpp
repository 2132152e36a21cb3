/*
 * Checks the text made from a level's header bytes, the name tables behind it, and what showing
 * that text does to the keyboard. The text cases go through a helper that fills a map's header
 * fields and leaves its cells alone. The last test shows the report through scripted dialogs and a
 * scripted keyboard, then asks for keys in the order the viewer's loop does, because the Escape
 * query is what moves the script to its next pass.
 */
#include "app/report.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/input.h"
#include "platform/key_repeat.h"
#include "support/scripted_input.h"

namespace vantor {
namespace {

std::string Report(uint8_t backdrop, uint8_t music, uint16_t width = 64, uint16_t height = 512) {
  TVantorMap map;
  map.Backdrop = backdrop;
  map.Music = music;
  map.MapWidth = width;
  map.MapHeight = height;
  return LevelReport(map);
}

// The backdrop byte holds the number in its low 5 bits, then rain (0x20), Y (0x40) and X (0x80).
// The music byte holds the animation type in its low 3 bits and the number above them. So 0xE5 is
// backdrop 5 with all three flags, and 0x1B is music 3 with animation 3.
TEST(ReportTest, HeaderBitsBecomeNamesNumbersAndFlags) {
  struct TCase {
    uint8_t backdrop, music;
    const char* text;
  };
  // Backdrop 25 and music 18 are the last numbers with a name; 26 and 19 are the first without.
  const TCase cases[] = {
      {0xE5, 0x1B,
       "Map size:\t\t64 x 512\n\nBackdrop:\tBDCAVE.MNI\nMusic:\t\tMRUNAWAY.MNI\n"
       "Animation type:\t3\nRain:\t\tyes\nX-scrolling BD:\tyes\nY-scrolling BD:\tyes"},
      {0, 0,
       "Map size:\t\t64 x 512\n\nBackdrop:\tBDBLANK.MNI\nMusic:\t\tMCAVES.MNI\n"
       "Animation type:\t0\nRain:\t\tno\nX-scrolling BD:\tno\nY-scrolling BD:\tno"},
      // Bit 6 is the Y line, although the X line comes first.
      {0x40, 0,
       "Map size:\t\t64 x 512\n\nBackdrop:\tBDBLANK.MNI\nMusic:\t\tMCAVES.MNI\n"
       "Animation type:\t0\nRain:\t\tno\nX-scrolling BD:\tno\nY-scrolling BD:\tyes"},
      {0x80 | 25, (18 << 3) | 7,
       "Map size:\t\t64 x 512\n\nBackdrop:\tBDCIRCPC.MNI\nMusic:\t\tMZZTOP.MNI\n"
       "Animation type:\t7\nRain:\t\tno\nX-scrolling BD:\tyes\nY-scrolling BD:\tno"},
      // Numbers beyond the tables show the number.
      {26 | 0x20, 19 << 3,
       "Map size:\t\t64 x 512\n\nBackdrop:\t26\nMusic:\t\t19\n"
       "Animation type:\t0\nRain:\t\tyes\nX-scrolling BD:\tno\nY-scrolling BD:\tno"},
      {31, 0xFF,
       "Map size:\t\t64 x 512\n\nBackdrop:\t31\nMusic:\t\t31\n"
       "Animation type:\t7\nRain:\t\tno\nX-scrolling BD:\tno\nY-scrolling BD:\tno"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.backdrop} << " " << int{c.music});
    EXPECT_EQ(Report(c.backdrop, c.music), c.text);
  }
  // The largest 16-bit width must print unsigned, and a height of 0 is printed like any other. The
  // first 22 characters are just the size line and its blank line.
  EXPECT_EQ(Report(0, 0, 65535, 0).substr(0, 22), "Map size:\t\t65535 x 0\n\n");
}

TEST(ReportTest, TablesHoldDistinctNamesAndYesNoTestsForNonZero) {
  EXPECT_STREQ(BackdropNames[6], "BDWIERD.MNI");
  EXPECT_STREQ(MusicNames[10], "MDADODA.MNI");
  for (size_t i = 0; i < BackdropNames.size(); ++i) {
    for (size_t j = i + 1; j < BackdropNames.size(); ++j) {
      EXPECT_STRNE(BackdropNames[i], BackdropNames[j]);
    }
  }
  for (size_t i = 0; i < MusicNames.size(); ++i) {
    for (size_t j = i + 1; j < MusicNames.size(); ++j) EXPECT_STRNE(MusicNames[i], MusicNames[j]);
  }
  EXPECT_STREQ(YesNo(0), "no");
  EXPECT_STREQ(YesNo(1), "yes");
  // A flag bit masked out of a byte can be passed as it is, without shifting it down to 1.
  EXPECT_STREQ(YesNo(0x80), "yes");
}

TEST(ReportTest, ShowingTheReportDiscardsKeysHitAndHeldMeanwhile) {
  TPassInput pass;
  pass.down = {kKeyRight};
  pass.hits = {kKeyF5, kKeyEscape, kKeyF1};
  // Two equal passes: the second shows that what was discarded in the first comes back with new
  // input.
  TScriptedKeyboard keyboard({pass, pass});
  TKeyRepeat repeat;
  // Right has been held for a while: its counter is past the first action.
  for (int i = 0; i < 3; ++i) repeat.KeyHitRepeat(keyboard, kKeyRight, 4, 1);
  ASSERT_EQ(repeat.Counter(kKeyRight), 3);

  TScriptedDialogs dialogs;
  TVantorMap map;
  ShowLevelReport(map, dialogs, "VANTOR Level Viewer v1.1 - A1.MNI", repeat, keyboard);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, "notify");
  EXPECT_EQ(dialogs.shown[0].caption, "VANTOR Level Viewer v1.1 - A1.MNI");
  EXPECT_EQ(dialogs.shown[0].text, LevelReport(map));

  EXPECT_EQ(repeat.Counter(kKeyRight), 0);
  EXPECT_EQ(keyboard.KeyHit(kKeyF5), 0);
  EXPECT_EQ(keyboard.KeyHit(kKeyF1), 0);
  EXPECT_FALSE(repeat.KeyHitRepeat(keyboard, kKeyRight, 4, 1));
  // The pass ends as the viewer's does; its Escape query finds no Escape, so dismissing the
  // box with Escape does not end the viewer.
  EXPECT_FALSE(keyboard.CloseRequested());
  // The second pass scripts an Escape hit too, so a 0 here still answers for the emptied first
  // pass. The query must stay ahead of the last check, which needs the next pass to have begun.
  EXPECT_EQ(keyboard.KeyHit(kKeyEscape), 0);
  // In the next pass the held key acts as newly pressed.
  EXPECT_TRUE(repeat.KeyHitRepeat(keyboard, kKeyRight, 4, 1));
}

}  // namespace
}  // namespace vantor
