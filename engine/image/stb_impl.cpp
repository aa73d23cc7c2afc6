// The one translation unit that compiles stb_image and stb_image_write; the
// rest of the program includes their headers only.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
