/*
 * Checks how a filter string is split into named groups of extensions, and how an extension
 * becomes a pattern that matches in either letter case. The patterns are run through fnmatch, so
 * the test covers what they match and not just their spelling.
 */
#include "platform/file_filter.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor {
namespace {

TEST(FileFilter, GroupsInOrder) {
  const auto groups = ParseFileFilter(
      "Compatible Files (*.MNI, STN, VOL):MNI,STN,VOL;Data Files (*.MNI):MNI;"
      "Packed Files (*.STN, VOL):STN,VOL");
  const std::vector<TFileFilterGroup> want = {
      {"Compatible Files (*.MNI, STN, VOL)", {"MNI", "STN", "VOL"}},
      {"Data Files (*.MNI)", {"MNI"}},
      {"Packed Files (*.STN, VOL)", {"STN", "VOL"}},
  };
  EXPECT_EQ(groups, want);
}

TEST(FileFilter, OddFilterStrings) {
  struct TCase {
    const char* filter;
    std::vector<TFileFilterGroup> groups;
  };
  // Empty groups and empty extensions are dropped. A * among the extensions empties the whole
  // list, so "Any:MNI,*" does not keep MNI.
  const TCase cases[] = {
      {"", {}},
      {";;", {}},
      {"All", {{"All", {}}}},
      {"All:", {{"All", {}}}},
      {"Any:MNI,*", {{"Any", {}}}},
      {"A:,MNI,,PNG,;B:X", {{"A", {"MNI", "PNG"}}, {"B", {"X"}}}},
  };
  for (const TCase& k : cases) EXPECT_EQ(ParseFileFilter(k.filter), k.groups) << k.filter;
}

TEST(FileFilter, ExtensionPatternsIgnoreCase) {
  struct TCase {
    const char* ext;
    const char* name;
    bool matches;
  };
  // Wildcard characters in an extension stand for themselves: A* matches x.A* but not x.AB.
  const TCase cases[] = {
      {"MNI", "A1.MNI", true},   {"MNI", "a1.mni", true}, {"MNI", "x.Mni", true},
      {"MNI", "A1.MNIX", false}, {"MNI", "A1MNI", false}, {"STN", "game.stn", true},
      {"vol", "GAME.VOL", true}, {"A*", "x.A*", true},    {"A*", "x.AB", false},
      {"[1]", "x.[1]", true},    {"[1]", "x.1", false},   {"Q?", "x.qz", false},
  };
  for (const TCase& k : cases) {
    const std::string pattern = ExtensionPattern(k.ext);
    EXPECT_EQ(::fnmatch(pattern.c_str(), k.name, 0) == 0, k.matches)
        << pattern << " against " << k.name;
  }
  EXPECT_EQ(ExtensionPattern("Mni"), "*.[mM][nN][iI]");
}

}  // namespace
}  // namespace vantor
