/*
 * Spaces out a held key's actions with one byte counter a key, zeroed by release or flush.
 */
#include "platform/key_repeat.h"

namespace vantor {

bool TKeyRepeat::KeyHitRepeat(TKeyboard& keyboard, uint8_t key, uint8_t delay, uint8_t rate) {
  return Acts(key, keyboard.KeyDown(key), delay, rate);
}

bool TKeyRepeat::Acts(uint8_t key, bool held, uint8_t delay, uint8_t rate) {
  uint8_t& counter = KeyRepeatCount[key];
  if (!held) {
    counter = 0;
    return false;
  }
  const uint8_t c = counter;
  const bool acts = c == 0 || c == delay;
  // With delay 10 and rate 3, the counter goes from 10 to 7, then 8 below, and is 10 again three
  // calls later.
  if (c == delay) counter = static_cast<uint8_t>(c - rate);
  counter = static_cast<uint8_t>(counter + 1);
  return acts;
}

void TKeyRepeat::FlushAllKeys(TKeyboard& keyboard) {
  keyboard.FlushKeys();
  KeyRepeatCount.fill(0);
}

}  // namespace vantor
