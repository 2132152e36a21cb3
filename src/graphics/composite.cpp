#include "graphics/composite.h"

namespace vantor {

struct TComposer::TCache {};

TComposer::TComposer(const TImage* font) : font_(font), cache_(new TCache) {}
TComposer::~TComposer() { delete cache_; }

}  // namespace vantor
