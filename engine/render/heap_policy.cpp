#include "engine/render/heap_policy.h"

#include <cstddef>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Free memory at the top of the heap that glibc keeps rather than trims:
// more than a frame's binning data.
constexpr int kTrimThreshold = 512 << 20;
// Blocks from this size up get memory of their own (mapped for them and
// unmapped when freed); glibc's own ceiling for its moving threshold, which
// setting the trim threshold freezes at its start value otherwise.
constexpr int kMmapThreshold = 32 << 20;
// How much more than it needs the heap takes each time it grows (room that
// is only reserved until touched): more than a change of world adds, so it
// grows once, not at every few pages.
constexpr int kTopPad = 128 << 20;

}  // namespace

void csKeepFreedHeapMemory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  mallopt(M_TOP_PAD, kTopPad);
#endif
}
