// The icon tool's own copy of stb_image_write: it needs nothing else.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
