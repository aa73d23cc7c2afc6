// The Ogg layer of a file, read without libvorbisfile: the run of whole,
// checksummed pages from the start, and the header packets of each logical
// stream in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/sound/byte_source.h"

namespace kelvox::sound {

// The checksum of a whole page, computed with its own checksum field as
// zeros (stored at bytes 22 to 25, least significant first).
uint32_t OggPageChecksum(const uint8_t* page, size_t size);

// Called with the first kOggHeaderPackets packets of each logical stream, in
// order (`index` from 0); returns false to reject the file.
constexpr int kOggHeaderPackets = 3;
using OggHeaderPacketFn =
    std::function<bool(uint32_t serial, int index, const uint8_t* packet, size_t size)>;

// Walks the whole, checksummed pages that follow one another from the start
// of the source, reading one page at a time. True when `onHeader` accepted
// every header packet and the last of those pages ends a stream: a file cut
// short, or damaged on the way, ends its run of pages early, on a page that
// does not. Bytes after the end of the stream are ignored, as decoders do.
// False as well for more logical streams, or longer header packets, than
// any real file has.
bool WalkOggPages(ByteSource& source, const OggHeaderPacketFn& onHeader);

}  // namespace kelvox::sound
