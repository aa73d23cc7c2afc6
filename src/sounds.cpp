/*
 * Ties each GameSound to a name and a file in one table that loading and playing both go through.
 * Loading walks the rows of one set, reads each file through the VFS and registers its sound data
 * with the effects object under the row's name. Playing looks up that same name and hands it to
 * the same object, so a sound is heard only once its set has been loaded.
 */
#include "src/sounds.h"

#include "engine/api/reporter.h"
#include "engine/api/sound.h"
#include "engine/api/vfs.h"

namespace {

constexpr const char* kMessageId = "kelvox.sounds";

struct SoundFile {
  GameSound sound;
  GameSoundSet set;
  const char* name;
  const char* file;
};
// `name` is the key that joins Register to Play, so it has to be unique, and a new GameSound needs
// a row here.
constexpr SoundFile kSounds[] = {
    {GameSound::Shot, GameSoundSet::Level, "shot", "/this/sfx/shot.ogg"},
    {GameSound::Spit, GameSoundSet::Level, "spit", "/this/sfx/spit.ogg"},
    {GameSound::Explosion, GameSoundSet::Level, "explosion", "/this/sfx/explosion.ogg"},
    {GameSound::BigExplosion, GameSoundSet::Level, "bigexplosion", "/this/sfx/bigexplosion.ogg"},
    {GameSound::Hit, GameSoundSet::Level, "hit", "/this/sfx/hit.ogg"},
    {GameSound::Jump, GameSoundSet::Level, "jump", "/this/sfx/jump.ogg"},
    {GameSound::Button, GameSoundSet::Menu, "button", "/this/sfx/button.ogg"},
};

const char* NameOf(GameSound sound) {
  for (const SoundFile& row : kSounds)
    if (row.sound == sound) return row.name;
  // Reached only by a value without a row; all seven enumerators have one.
  return "";
}

// Null without a sound renderer: then every sound is silent, with no message.
csPtr<iSndSysEffects> EffectsOf(iObjectRegistry* reg) {
  if (!reg) return csPtr<iSndSysEffects>(nullptr);
  return csQueryRegistry<iSndSysEffects>(reg);
}

void LoadOne(iObjectRegistry* reg, iVFS* vfs, iSndSysLoader* loader, iSndSysEffects* effects,
             const SoundFile& row) {
  csRef<iDataBuffer> bytes(vfs->ReadFile(row.file));
  if (!bytes) {
    csReport(reg, CS_REPORTER_SEVERITY_WARNING, kMessageId,
             "cannot read sound file '%s'; that sound stays silent", row.file);
    return;
  }
  csRef<iSndSysData> data(loader->LoadSound(bytes, row.name));
  // Register runs only when the loader returned data, and a failure of either gives the same
  // message.
  if (!data || !effects->Register(row.name, data))
    csReport(reg, CS_REPORTER_SEVERITY_WARNING, kMessageId,
             "sound file '%s' is not a whole Ogg Vorbis file; that sound stays silent", row.file);
}

}  // namespace

void LoadGameSounds(iObjectRegistry* reg, GameSoundSet set) {
  csRef<iSndSysEffects> effects(EffectsOf(reg));
  csRef<iVFS> vfs(csQueryRegistry<iVFS>(reg));
  csRef<iSndSysLoader> loader(csQueryRegistry<iSndSysLoader>(reg));
  // Checked once for the whole set, because LoadOne uses all three without a test of its own.
  if (!effects || !vfs || !loader) return;
  for (const SoundFile& row : kSounds)
    if (row.set == set) LoadOne(reg, vfs, loader, effects, row);
}

void PlayGameSound(iCelPlLayer* physicalLayer, GameSound sound, const csVector3& where) {
  csRef<iSndSysEffects> effects(
      EffectsOf(physicalLayer ? physicalLayer->GetObjectRegistry() : nullptr));
  if (effects) effects->Play(NameOf(sound), where);
}

void PlayGameSoundHere(iCelPlLayer* physicalLayer, GameSound sound) {
  csRef<iSndSysEffects> effects(
      EffectsOf(physicalLayer ? physicalLayer->GetObjectRegistry() : nullptr));
  if (effects) effects->PlayAtListener(NameOf(sound));
}
