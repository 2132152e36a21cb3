#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/viewer.h"
#include "platform/desktop.h"
#include "platform/desktop_modules.h"
#include "platform/path.h"
#include "platform/termination_signals.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv) try {
  using namespace vantor;
#ifdef __GLIBC__
  // Large blocks (texture texels, tile blocks, the driver's textures) go back to the system
  // when freed. Left to itself the allocator raises this threshold to the largest block freed
  // so far and serves later ones from its heap, which then keeps what zooming let go of.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  const TViewerCommandLine line = ReadViewerCommandLine({argv, argv + argc});
  if (line.exitStatus) return *line.exitStatus;
  const std::vector<std::string>& args = line.args;
  // A relative argument means a path from the folder the user started the program in. The
  // other relative paths ("objects.png", extracted files) resolve against the folder that
  // holds the program, which becomes the current one. Should that folder not be found or
  // entered, the current folder stays, and it is the one the archive confirmation names.
  const std::string start = CurrentDir();
  std::string folder = ProgramFolder();
  if (folder.empty() || !ChangeDir(folder)) folder = CurrentDir();
  // SIGTERM and SIGINT cancel what is open and end the main loop; the exit status says which.
  const TTerminationSignals signals;
  TSteadyClock clock;
  auto dialogs = CreateLazyGtkDialogs(&signals);
  auto windows = CreateSdlWindowSystem(clock, &signals);
  TPlatform platform{*dialogs, *windows, clock, AbsoluteArguments(args, start), folder};
  const int status = RunViewer(platform);
  return signals.ExitStatus(status);
} catch (const std::bad_alloc&) {
  // An exception ends the viewer with one line that says what ran out or went wrong.
  std::fputs("vantor-viewer: out of memory\n", stderr);
  return 1;
} catch (const std::exception& e) {
  std::fprintf(stderr, "vantor-viewer: stopped by an internal error: %s\n",
               vantor::EscapedName(e.what()).c_str());
  return 1;
}
