// A look at the codebooks of a Vorbis setup header before libvorbis uses
// them. libvorbis 1.3.7 takes some broken codebooks when it opens a file
// and refuses them only when decoding starts, leaving its decoding tables
// half built; the next attempt then divides by zero (a floating-point
// exception that ends the program). One changed bit in a music file is
// enough, so such files are refused here. Encoders never write them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvox::sound {

// False when `packet` is a Vorbis setup header with a codebook that has no
// dimension or no entries, whose codeword lengths do not make a whole
// prefix code, or that cannot be read; true for any other packet.
bool VorbisSetupCodebooksUsable(const uint8_t* packet, size_t size);

}  // namespace kelvox::sound
