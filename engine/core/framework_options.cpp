/*
 * Keeps one set of framework options in the object registry, filed under a tag so that a second
 * registration is refused. Readers get a copy through the registry, or default-constructed options
 * when none were registered.
 */
#include "engine/api/options.h"

namespace {

constexpr const char* kTag = "iFrameworkOptions";

class FrameworkOptions : public scfImplementation<FrameworkOptions, iFrameworkOptions> {
 public:
  explicit FrameworkOptions(const csFrameworkOptions& options) : options(options) {}
  const csFrameworkOptions& Get() const override { return options; }
  void Set(const csFrameworkOptions& changed) override { options = changed; }

 private:
  csFrameworkOptions options;
};

}  // namespace

bool csRegisterFrameworkOptions(iObjectRegistry* reg, const csFrameworkOptions& options) {
  if (!reg || reg->Get(kTag)) return false;
  csRef<iFrameworkOptions> held;
  // AttachNew takes over the reference that new creates instead of adding one. Register adds the
  // registry's own, so the object outlives held.
  held.AttachNew(csPtr<iFrameworkOptions>(new FrameworkOptions(options)));
  return reg->Register(held, kTag);
}

csFrameworkOptions csGetFrameworkOptions(iObjectRegistry* reg) {
  csRef<iFrameworkOptions> held(csQueryRegistry<iFrameworkOptions>(reg));
  return held ? held->Get() : csFrameworkOptions();
}

const char* csVideoDriverName(csVideoDriver driver) {
  switch (driver) {
    case csVideoDriver::Offscreen:
      return "offscreen";
    case csVideoDriver::Null:
      return "null";
    case csVideoDriver::OpenGL:
      break;
  }
  // OpenGL and any value outside the enum end here, so callers never get a null name.
  return "opengl";
}
