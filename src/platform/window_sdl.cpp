#include "platform/desktop.h"

namespace vantor {

std::unique_ptr<TWindowSystem> CreateSdlWindowSystem(TClock&) {
  return std::make_unique<THeadlessWindowSystem>();
}

}  // namespace vantor
