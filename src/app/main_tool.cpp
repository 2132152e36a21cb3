#include <string>
#include <vector>

#include "app/tool.h"
#ifdef VANTOR_WITH_WINDOW
#include "platform/desktop_modules.h"
#endif

int main(int argc, char** argv) {
  vantor::TWindowFactory makeWindows;
#ifdef VANTOR_WITH_WINDOW
  // Only browse opens a window: the window system is loaded when it does.
  makeWindows = [](vantor::TClock& clock) { return vantor::LoadSdlWindowSystem(clock); };
#endif
  // RunTool words what ends a command; this words what happens around it.
  try {
    return vantor::RunTool(std::vector<std::string>(argv, argv + argc), makeWindows);
  } catch (...) {
    return vantor::ExceptionFailure("");
  }
}
