/*
 * Decodes an image file with stb_image into four bytes a pixel, whatever channels the file has.
 */
#include "e2e_support.h"

#include <stb/stb_image.h>

bool LoadPng(const std::string& path, Image& image) {
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
  if (!data) return false;
  image.rgba.assign(data, data + image.width * image.height * 4);
  stbi_image_free(data);
  return true;
}
