// What the built programs link: the tool none of SDL2, X11 and GTK (browse loads its window
// at run time), the viewer no GTK (its dialogs are loaded when the first one is shown).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vantor {
namespace {

// The lines `ldd` prints for `program`; empty when it cannot be run.
std::vector<std::string> Libraries(const std::string& program) {
  std::vector<std::string> lines;
  FILE* out = ::popen(("ldd '" + program + "' 2>&1").c_str(), "r");
  if (!out) return lines;
  char line[4096];
  while (std::fgets(line, sizeof line, out)) lines.emplace_back(line);
  ::pclose(out);
  return lines;
}

void ExpectNone(const std::string& program, const std::vector<std::string>& names) {
  const std::vector<std::string> lines = Libraries(program);
  // libc at least: ldd ran and read the program.
  ASSERT_GT(lines.size(), 1u) << program;
  for (const std::string& line : lines) {
    for (const std::string& name : names) {
      EXPECT_EQ(line.find(name), std::string::npos) << program << " links " << line;
    }
  }
}

TEST(ProgramLibraries, TheToolLinksNoWindowOrDialogLibrary) {
  ExpectNone(VANTOR_TOOL_PATH,
             {"libSDL2", "libX11", "libXext", "libxcb", "libgtk", "libgdk", "libwayland"});
}

#ifdef VANTOR_VIEWER_PATH
TEST(ProgramLibraries, TheViewerLinksNoGtk) {
  ExpectNone(VANTOR_VIEWER_PATH, {"libgtk", "libgdk", "libatk", "libpango", "libcairo"});
}
#endif

}  // namespace
}  // namespace vantor
