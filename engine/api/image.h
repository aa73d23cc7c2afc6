// Images: decoding textures and writing screenshots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/ref.h"

// A decoded image: tightly packed RGBA rows, top row first.
struct iImage : public virtual iBase {
  SCF_INTERFACE(iImage, 1, 0, 0)
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  // GetWidth() * GetHeight() * 4 bytes.
  virtual const uint8_t* GetRGBA() const = 0;
};

struct iImageIO : public virtual iBase {
  SCF_INTERFACE(iImageIO, 1, 0, 0)
  // Decodes a PNG or JPEG file held in memory (only these: the format comes
  // from the content, whatever the name). Null when the bytes are not such
  // an image or the image is too large;
  // GetLastError then says why.
  virtual csPtr<iImage> Load(const void* data, size_t size) = 0;
  // Writes tightly packed RGBA rows (top row first) as a PNG file.
  virtual bool SavePNG(const char* path, const uint8_t* rgba, int width, int height) = 0;
  // Why the last Load or SavePNG failed; "" after a success.
  virtual const char* GetLastError() const = 0;
};

inline constexpr const char* kImageIOClassId = "crystalspace.graphic.image.io.multiplexer";

// An image holding a copy of `width` x `height` tightly packed RGBA rows;
// null when a side is not positive or there are no pixels.
csPtr<iImage> csCreateImage(const uint8_t* rgba, int width, int height);

// An image reader and writer; the plug-in catalogue makes the same under
// kImageIOClassId.
csPtr<iImageIO> csCreateImageIO();

// What a decoded picture may be: pictures outside these are refused from
// their header, before anything is allocated.
struct csDecodeLimits {
  const char* what = "an image";  // names the picture in messages
  int minSide = 1;
  int maxSide = 8192;
  long long maxPixels = 4096LL * 4096;  // 64 MB as RGBA
};

// Every picture the engine reads is decoded by one of these two: they check
// the file's structure (see below) and its size against `limits`, then
// decode PNG or JPEG (no other format) to 8-bit RGBA or to 16-bit grey.
// False with `error` set for anything else.
bool csDecodeRGBA8(const void* data, size_t size, const csDecodeLimits& limits, int& width,
                   int& height, std::vector<uint8_t>& rgba, std::string& error);
bool csDecodeGrey16(const void* data, size_t size, const csDecodeLimits& limits, int& width,
                    int& height, std::vector<uint16_t>& grey, std::string& error);

// Walks the chunk list of a PNG file held in memory before any decoder
// does: false with `error` set ("damaged PNG: ...") when a chunk claims more
// bytes than the file has left, a chunk has no name, IHDR is missing or not
// first, the image data is far larger than the image needs, or the file ends
// before IEND. True for a whole chunk list, and for bytes that are not a PNG
// at all (the decoders judge those). Every reader of PNG files calls this
// first.
bool csCheckPngChunks(const void* data, size_t size, std::string& error);

// The same for JPEG (inside glTF files): false with `error` set when a
// segment runs past the file or a Huffman table claims more than 256 codes
// or more bytes than its segment. True for a whole segment list and for bytes that
// are not a JPEG.
bool csCheckJpegSegments(const void* data, size_t size, std::string& error);
