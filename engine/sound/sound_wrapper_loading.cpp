// Loading a sound file into a named wrapper, for the loader plug-in.
#include <map>
#include <string>

#include "engine/api/reporter.h"
#include "engine/api/vfs.h"
#include "engine/sound/sound_wrapper.h"

namespace {

using kelvox::sound::SoundWrapper;

constexpr const char* kMessageId = "crystalspace.sndsys.loader";
constexpr const char* kShelfTag = "crystalspace.sndsys.wrappers";

// The wrappers handed out by name, kept in the object registry so that
// they live as long as the rest of the engine and no longer.
struct iSoundWrapperShelf : public virtual iBase {
  SCF_INTERFACE(iSoundWrapperShelf, 1, 0, 0)
  // Keeps `wrapper` under `name` in place of the one before; null just
  // drops the one before.
  virtual void Keep(const std::string& name, iSndSysWrapper* wrapper) = 0;
};

class SoundWrapperShelf : public scfImplementation<SoundWrapperShelf, iSoundWrapperShelf> {
 public:
  void Keep(const std::string& name, iSndSysWrapper* wrapper) override {
    if (wrapper)
      wrappers[name] = wrapper;
    else
      wrappers.erase(name);
  }

 private:
  std::map<std::string, csRef<iSndSysWrapper>> wrappers;
};

csRef<iSoundWrapperShelf> Shelf(iObjectRegistry* reg) {
  csRef<iSoundWrapperShelf> shelf(csQueryRegistryTagInterface<iSoundWrapperShelf>(reg, kShelfTag));
  if (!shelf) {
    shelf.AttachNew(csPtr<iSoundWrapperShelf>(new SoundWrapperShelf));
    reg->Register(shelf, kShelfTag);
  }
  return shelf;
}

}  // namespace

// The wrapper's name is also the data's description: it names the sound in
// the state dump.
iSndSysWrapper* csLoadSoundWrapper(iObjectRegistry* reg, const char* name, const char* file,
                                   int mode3d) {
  if (!reg || !name || !file) return nullptr;
  csRef<iSoundWrapperShelf> shelf(Shelf(reg));
  shelf->Keep(name, nullptr);

  csRef<iVFS> vfs(csQueryRegistry<iVFS>(reg));
  csRef<iSndSysLoader> loader(csQueryRegistry<iSndSysLoader>(reg));
  csRef<iSndSysRenderer> renderer(csQueryRegistry<iSndSysRenderer>(reg));
  if (!vfs || !loader || !renderer) {
    csReport(reg, CS_REPORTER_SEVERITY_WARNING, kMessageId, "cannot load sound '%s': no %s", file,
             !vfs      ? "file system"
             : !loader ? "sound loader"
                       : "sound renderer");
    return nullptr;
  }
  // Left in its file and read as it plays: a track can be long.
  csRef<iFile> opened(vfs->Open(file));
  if (!opened) {
    csReport(reg, CS_REPORTER_SEVERITY_WARNING, kMessageId, "cannot read sound file '%s': %s", file,
             vfs->GetLastError());
    return nullptr;
  }
  csRef<iSndSysData> data(loader->LoadSoundFile(opened, name));
  if (!data) {
    csReport(reg, CS_REPORTER_SEVERITY_WARNING, kMessageId,
             "sound file '%s' is not a whole Ogg Vorbis file", file);
    return nullptr;
  }
  csRef<iSndSysStream> stream(renderer->CreateStream(data, mode3d));
  if (!stream) {
    csReport(reg, CS_REPORTER_SEVERITY_WARNING, kMessageId, "cannot play sound file '%s'", file);
    return nullptr;
  }
  csRef<iSndSysWrapper> wrapper;
  wrapper.AttachNew(csPtr<iSndSysWrapper>(new SoundWrapper(name, data, stream)));
  shelf->Keep(name, wrapper);
  return wrapper;  // borrowed: the shelf keeps it
}
