// The one translation unit that compiles tinygltf.
#define TINYGLTF_IMPLEMENTATION
#include "engine/loader/tinygltf_config.h"
