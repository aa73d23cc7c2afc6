// The one translation unit that compiles stb_image and stb_image_write; the
// rest of the program includes their headers only.
//
// Only PNG (the data set's textures and height maps) and JPEG (allowed inside
// glTF) are decoded. stb picks the format from the content, not the name, so
// every other decoder would be reachable from any file named ".png".
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
