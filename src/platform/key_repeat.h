// Key repetition counted in loop passes: a key acts when first seen down, then at the call
// at which its counter reaches `delay`, then every `rate` calls.
#pragma once

#include <array>
#include <cstdint>

#include "platform/input.h"

namespace vantor {

class TKeyRepeat {
 public:
  // True when the held key should act in this call.
  bool KeyHitRepeat(TKeyboard& keyboard, uint8_t key, uint8_t delay, uint8_t rate);
  // The same for a key whose state the caller knows: `held` whether it is down now.
  bool Acts(uint8_t key, bool held, uint8_t delay, uint8_t rate);
  // Discards all pending key hits and key-down states and resets every counter.
  void FlushAllKeys(TKeyboard& keyboard);

  uint8_t Counter(uint8_t key) const { return KeyRepeatCount[key]; }

 private:
  std::array<uint8_t, 256> KeyRepeatCount{};
};

}  // namespace vantor
