// How the C library's heap should behave under a software rasteriser.
// Mesa's llvmpipe allocates its binning data for a frame (tens of
// megabytes with a few crowds of characters in view) and frees it when the
// frame is done; glibc then hands the top of its heap back to the kernel
// and takes it again the next frame, a page fault for every 4 KB touched,
// which costs more than the drawing itself on a virtual machine. Keeping
// freed memory for reuse removes that churn; with hardware drivers it
// changes nothing.
//
// Memory the heap touches for the first time faults too: a change of world
// touches tens of megabytes (pictures, meshes, collision, the driver's
// copies of textures and buffers), thousands of faults at well over ten
// microseconds each on such a machine. The heap therefore grows in large
// steps and asks for 2 MB pages (transparent huge pages, where the system
// gives them on request) under what it has grown by.
#pragma once

// Keeps freed memory in the process instead of giving it back to the
// kernel at once, and lets the heap grow in large steps. Process-wide;
// safe to call more than once.
void csKeepFreedHeapMemory();

// Asks for 2 MB pages under the heap grown since the last call. Cheap when
// it has not grown; call once a frame, before the frame's work.
void csUseLargeHeapPages();
