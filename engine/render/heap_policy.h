// How the C library's heap should behave under a software rasteriser.
// Mesa's llvmpipe allocates its binning data for a frame (tens of
// megabytes with a few crowds of characters in view) and frees it when the
// frame is done; glibc then hands the top of its heap back to the kernel
// and takes it again the next frame, a page fault for every 4 KB touched,
// which costs more than the drawing itself on a virtual machine. Keeping
// freed memory for reuse removes that churn; with hardware drivers it
// changes nothing.
//
// The heap does not ask for 2 MB pages: in a fight they held 5 MB more
// resident for no change of world measurably faster.
#pragma once

// Keeps freed memory in the process instead of giving it back to the
// kernel at once, and lets the heap grow in large steps. Process-wide;
// safe to call more than once.
void csKeepFreedHeapMemory();
