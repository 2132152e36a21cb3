// An allocator for large buffers of plain bytes or numbers that hands out memory already
// zeroed: vectors that use it are value-initialised without a pass of their own, and buffers
// of several MiB come straight from the system with transparent huge pages asked for, so the
// first touch of a picture of the whole map costs a few page faults instead of thousands.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace vantor {

template <typename T>
class TZeroedAllocator {
  static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>,
                "only for plain data, whose zero bytes are its value-initialised state");

 public:
  using value_type = T;

  TZeroedAllocator() = default;
  template <typename U>
  explicit TZeroedAllocator(const TZeroedAllocator<U>&) {}

  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    const size_t bytes = n * sizeof(T);
    void* p = bytes >= kLarge ? MapLarge(bytes) : std::calloc(n ? n : 1, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes >= kLarge) {
      ::munmap(p, Rounded(bytes));
    } else {
      std::free(p);
    }
  }

  // Value-initialising an element writes nothing: the memory holds zeros already.
  template <typename U>
  void construct(U*) {}
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <typename U>
  bool operator==(const TZeroedAllocator<U>&) const {
    return true;
  }

 private:
  static constexpr size_t kHugePage = size_t{2} << 20;
  static constexpr size_t kLarge = size_t{1} << 20;

  static size_t Rounded(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

  // Whole huge pages, aligned to their size; null when the system refuses.
  static void* MapLarge(size_t bytes) {
    const size_t size = Rounded(bytes);
    void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto* start = static_cast<char*>(raw);
    const size_t misalign = reinterpret_cast<size_t>(start) % kHugePage;
    const size_t head = misalign ? kHugePage - misalign : 0;
    if (head) ::munmap(start, head);
    if (kHugePage - head) ::munmap(start + head + size, kHugePage - head);
    ::madvise(start + head, size, MADV_HUGEPAGE);
    return start + head;
  }
};

}  // namespace vantor
