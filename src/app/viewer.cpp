#include "app/viewer.h"

namespace vantor {

int RunViewer(TPlatform&) { return 0; }

}  // namespace vantor
