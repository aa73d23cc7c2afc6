#include "engine/render/heap_policy.h"

#include <cstddef>  // defines __GLIBC__ on glibc
#include <cstdint>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Free memory at the top of the heap that glibc keeps rather than trims:
// more than a frame's binning data.
constexpr int kTrimThreshold = 512 << 20;
// Blocks from this size up get memory of their own (mapped for them and
// unmapped when freed); glibc's own ceiling for its moving threshold, which
// setting the trim threshold freezes at its start value otherwise.
constexpr int kMmapThreshold = 32 << 20;
// How much more than it needs the heap takes each time it grows: room that
// is only reserved until touched, and that the large-page advice covers
// before the next frame's work touches it. More than a change of world
// adds.
constexpr int kTopPad = 128 << 20;

// Where the heap ended when it was last advised; 0 before the first call.
uintptr_t advisedEnd = 0;

}  // namespace

void csKeepFreedHeapMemory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  mallopt(M_TOP_PAD, kTopPad);
#endif
  csUseLargeHeapPages();
}

void csUseLargeHeapPages() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  void* top = sbrk(0);
  if (top == reinterpret_cast<void*>(-1)) return;
  const auto end = reinterpret_cast<uintptr_t>(top);
  // The heap as it stands at the first call is mostly touched already.
  if (advisedEnd == 0 || end < advisedEnd) {
    advisedEnd = end;
    return;
  }
  if (end == advisedEnd) return;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t from = advisedEnd & ~(page - 1);
  // Advice only: where the system gives no large pages nothing changes.
  madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
  advisedEnd = end;
#endif
}
