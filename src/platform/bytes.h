// Byte buffers that are written before they are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vantor {

// `size` bytes left uninitialised: std::make_unique_for_overwrite where the standard library
// has it (the web build's has not), else the same by hand.
inline std::unique_ptr<uint8_t[]> UninitialisedBytes(size_t size) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
  return std::make_unique_for_overwrite<uint8_t[]>(size);
#else
  // NOLINTNEXTLINE(modernize-make-unique): make_unique would zero the buffer.
  return std::unique_ptr<uint8_t[]>(new uint8_t[size]);
#endif
}

}  // namespace vantor
