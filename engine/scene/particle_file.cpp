// Loading a particle file: the text through the reader, the textures through
// the image reader, one factory per system.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/api/particles.h"
#include "engine/api/reporter.h"
#include "engine/api/vfs.h"
#include "engine/scene/particle_mesh.h"
#include "engine/scene/particle_reader.h"

namespace {

// All the textures of one particle file together: far beyond what an effect
// needs (the game's are 64x64), and a bound on the memory a file can take.
constexpr size_t kMaxParticlePixels = 4u << 20;

// The stand-in for a texture that cannot be read: a soft white disc.
constexpr int kDiscSide = 32;
constexpr int kChannels = 4;
constexpr float kChannelMax = 255.0f;

class csDiscImage : public scfImplementation<csDiscImage, iImage> {
 public:
  // Fills all bytes with 255 for white; the loop then overwrites only the fourth byte of each
  // pixel, the alpha.
  csDiscImage() : rgba(static_cast<size_t>(kDiscSide) * kDiscSide * kChannels, 255) {
    // The middle of an even side lies between two pixels: 15.5 for a side of 32, so pixels 0 and
    // 31 are both a full radius away.
    const float centre = (kDiscSide - 1) * 0.5f;
    for (int y = 0; y < kDiscSide; ++y)
      for (int x = 0; x < kDiscSide; ++x) {
        float dx = (x - centre) / centre, dy = (y - centre) / centre;
        // Past the rim, as in the corners, the distance exceeds 1. Without the max, fade would
        // turn negative and its square below would make those pixels visible again.
        float fade = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
        // At pixel (15, 15) the distance is about 0.046, fade 0.954 and alpha 232; at a distance
        // of 0.5 alpha is 64.
        rgba[(static_cast<size_t>(y) * kDiscSide + x) * kChannels + 3] =
            static_cast<uint8_t>(std::lround(fade * fade * kChannelMax));
      }
  }
  int GetWidth() const override { return kDiscSide; }
  int GetHeight() const override { return kDiscSide; }
  const uint8_t* GetRGBA() const override { return rgba.data(); }

 private:
  std::vector<uint8_t> rgba;
};

// Holds a reference to each factory, in file order. The pointers from GetFactory and FindFactory
// come without an added reference, so a caller that keeps one beyond this object's life must take
// its own.
class csParticleFile : public scfImplementation<csParticleFile, iParticleFile> {
 public:
  csParticleFile(std::string path, std::vector<csRef<csParticleFactory>> factories)
      : path(std::move(path)), factories(std::move(factories)) {}

  const char* GetFileName() const override { return path.c_str(); }
  size_t GetFactoryCount() const override { return factories.size(); }
  iParticleSystemFactory* GetFactory(size_t index) const override {
    return index < factories.size() ? static_cast<iParticleSystemFactory*>(factories[index])
                                    : nullptr;
  }
  // A linear search for an exact match; names do not repeat, because the reader drops a second
  // system of the same name.
  iParticleSystemFactory* FindFactory(const char* name) const override {
    if (!name) return nullptr;
    for (const csRef<csParticleFactory>& f : factories)
      if (std::string_view(f->GetName()) == name) return f;
    return nullptr;
  }

 private:
  std::string path;
  std::vector<csRef<csParticleFactory>> factories;
};

// The texture at `path`; the soft disc, after a warning, when it cannot be
// read. Each file is read once per particle file.
class TextureSet {
 public:
  TextureSet(iObjectRegistry* reg, iVFS* vfs) : reg(reg), vfs(vfs) {
    images = csQueryRegistry<iImageIO>(reg);
    if (!images) images = csCreateImageIO();
  }

  // Does not hand out null for a texture that fails: each failure ends in the disc. The disc is
  // stored under the failed path too, so a bad texture shared by several systems is tried once and
  // warned about once, for its first user.
  csRef<iImage> Get(const std::string& path, const std::string& user) {
    // No texture was named, so the disc comes without a warning and costs nothing from the pixel
    // budget.
    if (path.empty()) return Disc();
    auto it = loaded.find(path);
    if (it != loaded.end()) return it->second;
    csRef<iImage> image;
    csRef<iDataBuffer> bytes(vfs->ReadFile(path.c_str()));
    if (!bytes) {
      csReport(reg, CS_REPORTER_SEVERITY_WARNING, kParticleMsgId,
               "%s: texture '%s' cannot be read (%s); its particles are plain discs", user.c_str(),
               path.c_str(), vfs->GetLastError());
    } else if (!(image = csRef<iImage>(images->Load(bytes->GetData(), bytes->GetSize())))) {
      csReport(reg, CS_REPORTER_SEVERITY_WARNING, kParticleMsgId,
               "%s: texture '%s': %s; its particles are plain discs", user.c_str(), path.c_str(),
               images->GetLastError());
    }
    // The size is known only once the image is decoded. A texture that does not fit is released
    // and charges nothing, so a smaller one later may still fit.
    if (image && !SpendPixels(*image)) {
      csReport(reg, CS_REPORTER_SEVERITY_WARNING, kParticleMsgId,
               "%s: texture '%s' is left out: the file's textures would pass %zu million "
               "pixels; its particles are plain discs",
               user.c_str(), path.c_str(), kMaxParticlePixels >> 20);
      image = nullptr;
    }
    if (!image) image = Disc();
    loaded[path] = image;
    return image;
  }

 private:
  bool SpendPixels(const iImage& image) {
    size_t pixels = static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight());
    // An exact fit is accepted: one 2048x2048 image has 4194304 pixels and uses up the whole
    // budget.
    if (pixels > pixelsLeft) return false;
    pixelsLeft -= pixels;
    return true;
  }

  csRef<iImage> Disc() {
    if (!disc) disc.AttachNew(csPtr<iImage>(new csDiscImage));
    return disc;
  }

  iObjectRegistry* reg;
  iVFS* vfs;
  csRef<iImageIO> images;
  csRef<iImage> disc;
  std::map<std::string, csRef<iImage>> loaded;
  size_t pixelsLeft = kMaxParticlePixels;
};

}  // namespace

csPtr<iParticleFile> csLoadParticleFile(iObjectRegistry* reg, const char* cpath) {
  const std::string path = cpath ? cpath : "";
  csRef<iVFS> vfs = csQueryRegistry<iVFS>(reg);
  csRef<iDataBuffer> text = vfs ? csRef<iDataBuffer>(vfs->ReadFile(path.c_str())) : nullptr;
  if (!text) {
    csReport(reg, CS_REPORTER_SEVERITY_ERROR, kParticleMsgId, "%s: cannot read the file (%s)",
             path.c_str(), vfs ? vfs->GetLastError() : "no file system");
    return csPtr<iParticleFile>(nullptr);
  }
  std::vector<csParticleDef> defs;
  std::vector<csParticleMessage> messages;
  bool ok =
      csReadParticleFile(std::string_view(text->GetData(), text->GetSize()), path, defs, messages);
  // Reported before `ok` is tested, so that a refused file still tells why.
  for (const csParticleMessage& m : messages)
    csReport(reg, m.severity, kParticleMsgId, "%s", m.text.c_str());
  if (!ok) return csPtr<iParticleFile>(nullptr);

  // Lives for this load only: another particle file reads its textures anew and has its own pixel
  // budget.
  TextureSet textures(reg, vfs);
  std::vector<csRef<csParticleFactory>> factories;
  for (csParticleDef& def : defs) {
    // The line and the texture path must be read before std::move(def) below takes the contents of
    // `def`.
    const std::string user = path + ":" + std::to_string(def.line);
    csRef<iImage> texture = textures.Get(def.texture, user);
    factories.emplace_back(
        csPtr<csParticleFactory>(new csParticleFactory(std::move(def), texture)));
  }
  return csPtr<iParticleFile>(new csParticleFile(path, std::move(factories)));
}
