#include <string>
#include <vector>

#include "app/viewer.h"
#include "platform/desktop.h"
#include "platform/path.h"

int main(int argc, char** argv) {
  using namespace vantor;
  // Relative paths (the argument, "objects.png", extracted files) resolve against the
  // folder that holds the program. Should that folder not be found or entered, the current
  // folder stays, and it is the one the archive confirmation names.
  std::string folder = ProgramFolder();
  if (folder.empty() || !ChangeDir(folder)) folder = CurrentDir();
  TSteadyClock clock;
  auto dialogs = CreateGtkDialogs();
  auto windows = CreateSdlWindowSystem(clock);
  TPlatform platform{*dialogs, *windows, clock, std::vector<std::string>(argv, argv + argc),
                     folder};
  return RunViewer(platform);
}
