// Allocation failure on demand, for the native AddressSanitizer build. While armed,
// every allocation is counted, and the n-th one (or every one from the n-th on) fails:
// operator new in all its forms (replaced in the test program, so that it also
// covers what the C++ runtime allocates on the library's behalf), and malloc, calloc
// and realloc (the program links with --wrap for them, which reaches the static
// libdeflate's allocation of its decompressor too).
#pragma once

#include <cstddef>

namespace zipgfx_faults {

enum class FailureMode {
  kOnce,      // only the n-th allocation fails; the ones after it succeed again
  kFromThen,  // the n-th allocation and every one after it fail
};

struct ArmedRun {
  long allocations = 0;       // allocations asked for while armed, failed ones included
  long failed = 0;            // of these, how many were made to fail
  long reachedAllocator = 0;  // allocations the sanitizer's allocator saw meanwhile
};

// failAt 0 counts without failing anything.
void Arm(long failAt, FailureMode mode);
ArmedRun Disarm();

// Bytes the sanitizer's allocator holds for the program right now.
std::size_t HeapBytesInUse();

// Runs the leak checker now; true when it found unreachable blocks (it reports them).
bool LeakCheckFindsLeaks();

}  // namespace zipgfx_faults
