/*
 * Turns texture and material elements into entries that later elements look up by name. A material
 * copies its texture references out of the texture table when it is read, so textures have to come
 * before the materials that use them, and materials before the meshes. An entry is stored only
 * after all its checks pass. Names of textures that could not be loaded are kept apart, which lets
 * a lookup tell a failure already reported from a name that was never declared.
 */
#include "engine/loader/material_reader.h"

#include <algorithm>
#include <cstring>

namespace kelvox::loader {

void MaterialReader::Texture(const pugi::xml_node& node) {
  const char* name = map.Required(node, "name");
  if (!name) return;
  // Only loaded textures block a name. After a failed load the same name may be declared again,
  // and a success then clears its failure mark.
  if (textures.count(name)) {
    map.Error(node, "a texture named '%s' is already declared", name);
    return;
  }
  std::string vpath;
  failedTextures.insert(name);  // until it has loaded
  csRef<iDataBuffer> data(map.ReadReferenced(node, "file", vpath));
  if (!data) return;
  iImageIO* images = map.Images();
  csRef<iImage> image(images->Load(data->GetData(), data->GetSize()));
  if (!image) {
    map.Error(node, "<texture> '%s': %s", vpath.c_str(), images->GetLastError());
    return;
  }
  // The size is known only once the image is decoded, so the charge comes here. A refusal leaves
  // the name marked as failed.
  if (!map.SpendPixels(node, vpath, image->GetWidth(), image->GetHeight())) return;
  textures[name] = image;
  failedTextures.erase(name);
}

void MaterialReader::Material(const pugi::xml_node& node) {
  const char* name = map.Required(node, "name");
  if (!name) return;
  if (materials.count(name)) {
    map.Error(node, "a material named '%s' is already declared", name);
    return;
  }
  csRenderMaterial mat;
  csColor color(1, 1, 1);
  float alpha = 1;
  const char* blend = node.attribute("blend").as_string("opaque");
  // The chain stops at the first fault, so a material gets one error at most. Optional attributes
  // that are absent keep the defaults set above or those of csRenderMaterial.
  bool ok =
      LookUpTexture(node, "texture", mat.texture) &&
      LookUpTexture(node, "detail", mat.detailTexture) && map.Color(node, "color", false, color) &&
      map.Float(node, "alpha", false, alpha) && map.Float(node, "specular", false, mat.specular) &&
      map.Float(node, "detailtiling", false, mat.detailTiling) &&
      map.Bool(node, "unlit", false, mat.unlit) && map.Bool(node, "twosided", false, mat.twoSided);
  if (!ok) return;
  if (std::strcmp(blend, "opaque") == 0) {
    mat.blend = csBlendMode::Opaque;
  } else if (std::strcmp(blend, "alpha") == 0) {
    mat.blend = csBlendMode::Alpha;
  } else if (std::strcmp(blend, "add") == 0) {
    mat.blend = csBlendMode::Additive;
  } else {
    map.Error(node, "<material> blend '%s' is not opaque, alpha or add", blend);
    return;
  }
  // Out of range numbers are pulled in without a message: alpha 1.5 becomes 1, and a specular of
  // -2 becomes 0.
  mat.baseColor = csColor4(color, std::clamp(alpha, 0.0f, 1.0f));
  mat.specular = std::max(mat.specular, 0.0f);
  materials[name] = mat;
}

bool MaterialReader::LookUpTexture(const pugi::xml_node& node, const char* attr,
                                   csRef<iImage>& out) const {
  pugi::xml_attribute a = node.attribute(attr);
  if (!a) return true;
  // A texture whose file was refused was reported there; what uses it goes
  // on without it instead of repeating the report.
  if (failedTextures.count(a.value())) return true;
  auto it = textures.find(a.value());
  // A texture declared further down the map is not in the table yet and counts as unknown.
  if (it == textures.end())
    return map.Error(node, "<%s>: no texture named '%s'", node.name(), a.value());
  out = it->second;
  return true;
}

bool MaterialReader::LookUpMaterial(const pugi::xml_node& node, const char* attr,
                                    csRenderMaterial& out, bool& given) const {
  pugi::xml_attribute a = node.attribute(attr);
  // Set before the lookup, so it is true even when the name turns out to be unknown and the call
  // returns false.
  given = static_cast<bool>(a);
  if (!a) return true;
  auto it = materials.find(a.value());
  if (it == materials.end())
    return map.Error(node, "<%s>: no material named '%s'", node.name(), a.value());
  out = it->second;
  return true;
}

}  // namespace kelvox::loader
