#include "platform/desktop.h"

namespace vantor {

std::unique_ptr<TDialogs> CreateGtkDialogs() { return std::make_unique<TConsoleDialogs>(); }

}  // namespace vantor
