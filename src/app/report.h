// The level information report (F1): map size, backdrop and music file names, animation type
// and the rain and backdrop scrolling flags.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "formats/level_map.h"
#include "platform/input.h"
#include "platform/key_repeat.h"

namespace vantor {

// Backdrop files by the backdrop number (bits 0 to 4 of Backdrop).
inline constexpr std::array<const char*, 26> BackdropNames = {
    "BDBLANK.MNI",  "BDPIPE.MNI",   "BDREDSKY.MNI", "BDROCKTK.MNI", "BDJUNGLE.MNI", "BDCAVE.MNI",
    "BDWIERD.MNI",  "BDSTAR.MNI",   "BDICE.MNI",    "BDSHRUM.MNI",  "BDTECHMS.MNI", "BDNEWSKY.MNI",
    "BDSTAR2.MNI",  "BDSTAR3.MNI",  "BDFOREST.MNI", "BDMOUNTN.MNI", "BDGUTS.MNI",   "BDBRKTEC.MNI",
    "BDCLOUDS.MNI", "BDFUTCTY.MNI", "BDICE2.MNI",   "BDCLIFF.MNI",  "BDSPOOKY.MNI", "BDCRYSTL.MNI",
    "BDCIRCUT.MNI", "BDCIRCPC.MNI",
};

// Music files by the music number (bits 3 to 7 of Music).
inline constexpr std::array<const char*, 19> MusicNames = {
    "MCAVES.MNI",  "MSCARY.MNI",   "MBOSS.MNI",   "MRUNAWAY.MNI", "MCIRCUS.MNI",
    "MTEKWRD.MNI", "MEASYLEV.MNI", "MROCKIT.MNI", "MHAPPY.MNI",   "MDEVO.MNI",
    "MDADODA.MNI", "MBELLS.MNI",   "MDRUMS.MNI",  "MBANJO.MNI",   "MEASY2.MNI",
    "MTECK2.MNI",  "MTECK3.MNI",   "MTECK4.MNI",  "MZZTOP.MNI",
};

// "yes" when the flag is not 0, "no" when it is.
const char* YesNo(uint8_t flag);

// The name of a backdrop or music number; a number without a name gives the number itself.
std::string BackdropName(uint8_t number);
std::string MusicName(uint8_t number);

// The report's text: eight lines separated by line feeds, the second one empty.
std::string LevelReport(const TVantorMap& level);

// Shows the report (TDialogs::Report: a notification box captioned `caption` on the desktop),
// then discards every key pressed or held meanwhile and restarts the key repetition counters.
void ShowLevelReport(const TVantorMap& level, TDialogs& dialogs, const std::string& caption,
                     TKeyRepeat& repeat, TKeyboard& keyboard);

}  // namespace vantor
