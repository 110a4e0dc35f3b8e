#include "faults/allocation_faults.h"

#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace zipgfx_faults {
namespace {

struct State {
  bool armed = false;
  long failAt = 0;
  FailureMode mode = FailureMode::kOnce;
  ArmedRun run;
};

State state;

// Counts one allocation; true when it is the one (or one of those) to fail.
bool ShouldFail() {
  if (!state.armed) return false;
  const long index = ++state.run.allocations;
  const bool fail =
      state.failAt != 0 && (index == state.failAt || (state.mode == FailureMode::kFromThen && index > state.failAt));
  if (fail) ++state.run.failed;
  return fail;
}

// Every allocation that reaches the sanitizer's allocator, whoever asks for it: the
// check that no allocation of the operation bypasses the counting above.
void OnAllocation(const volatile void*, std::size_t) {
  if (state.armed) ++state.run.reachedAllocator;
}
void OnFree(const volatile void*) {}

const bool kHooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree) != 0;

}  // namespace

void Arm(long failAt, FailureMode mode) {
  (void)kHooksInstalled;
  state.run = ArmedRun{};
  state.failAt = failAt;
  state.mode = mode;
  state.armed = true;
}

ArmedRun Disarm() {
  state.armed = false;
  return state.run;
}

std::size_t HeapBytesInUse() { return __sanitizer_get_current_allocated_bytes(); }

bool LeakCheckFindsLeaks() { return __lsan_do_recoverable_leak_check() != 0; }

}  // namespace zipgfx_faults

// The leak check walks every block the allocator holds, freed ones in quarantine
// included; after thousands of opens a full 256 MB quarantine made each check some
// 50 ms and the whole program a minute long. A smaller one still keeps a step's freed
// memory poisoned for the step. ASAN_OPTIONS, when set, wins over this.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

using zipgfx_faults::ShouldFail;

// malloc, calloc and realloc as the program's objects call them (--wrap): the real
// ones are the sanitizer's.
extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);

void* __wrap_malloc(std::size_t size) {
  if (ShouldFail()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __real_malloc(size);
}

void* __wrap_calloc(std::size_t count, std::size_t size) {
  if (ShouldFail()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __real_calloc(count, size);
}

void* __wrap_realloc(void* block, std::size_t size) {
  if (ShouldFail()) {
    errno = ENOMEM;
    return nullptr;  // the block stays as it was
  }
  return __real_realloc(block, size);
}

}  // extern "C"

// operator new and delete in all their forms. Replacing them (rather than wrapping)
// reaches the allocations that the C++ runtime's own compiled code makes for the
// library too. They allocate with the sanitizer's malloc, so leaks, overruns and
// use after free are still found; only a new/free or new[]/delete mismatch is not
// (the other native tests check that).
namespace {

void* NewOrNull(std::size_t size) {
  if (ShouldFail()) return nullptr;
  return __real_malloc(size == 0 ? 1 : size);
}

void* AlignedNewOrNull(std::size_t size, std::align_val_t alignment) {
  if (ShouldFail()) return nullptr;
  void* block = nullptr;
  const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
  return posix_memalign(&block, align, size == 0 ? 1 : size) == 0 ? block : nullptr;
}

}  // namespace

void* operator new(std::size_t size) {
  void* block = NewOrNull(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) {
  void* block = NewOrNull(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return NewOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return NewOrNull(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  void* block = AlignedNewOrNull(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  void* block = AlignedNewOrNull(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AlignedNewOrNull(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AlignedNewOrNull(size, alignment);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
