// tinygltf as the engine builds it: images are decoded by our own callback
// and files come through the VFS, so tinygltf's own image code and file
// system access are left out. Every file that uses tinygltf includes this
// header, never <tiny_gltf.h> directly, so all see the same class layout.
#pragma once

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_FS
// Its writer uses file streams even without its own file system access,
// so they must come first.
// clang-format off
#include <fstream>
#include <tiny_gltf.h>
// clang-format on
