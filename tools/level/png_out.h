// Writing the generated images: 8-bit RGBA pictures and 16-bit grey height
// maps (stb writes 8 bits only, so the latter is written here, stored
// without compression).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool WritePngRgba(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
// `grey` holds width*height samples, row 0 first.
bool WritePngGrey16(const std::string& path, int width, int height,
                    const std::vector<uint16_t>& grey);
