// Sound: streams decoded from data, sources that play them, the renderer.
#pragma once

#include <cstddef>

#include "engine/api/math.h"
#include "engine/api/ref.h"

struct iDataBuffer;
struct iFile;

enum { CS_SNDSYS_STREAM_DONTLOOP = 0, CS_SNDSYS_STREAM_LOOP = 1 };
enum { CS_SND3D_DISABLE = 0, CS_SND3D_RELATIVE = 1, CS_SND3D_ABSOLUTE = 2 };

// Decoded sound data read a piece at a time. Positions count frames (one
// sample of every channel) from the beginning of the data.
struct iSndSysStream : public virtual iBase {
  SCF_INTERFACE(iSndSysStream, 1, 1, 0)
  virtual void Pause() = 0;
  // Plays on; a stream that ended without looping starts again from the
  // beginning.
  virtual void Unpause() = 0;
  virtual bool IsPaused() const = 0;
  virtual void SetLoopState(int loopState) = 0;
  virtual int GetLoopState() const = 0;
  // Back to the beginning.
  virtual void ResetPosition() = 0;
  // The frame being heard now. A stream that ended without looping stays
  // at GetFrameCount(), paused.
  virtual size_t GetPosition() const = 0;
  // Moves to `frame`; false when it is not inside the data.
  virtual bool SetPosition(size_t frame) = 0;
  virtual size_t GetFrameCount() const = 0;
  // Frames per second.
  virtual int GetFrequency() const = 0;
  // The description of the stream's data.
  virtual const char* GetDescription() const = 0;
};

// A stream being played, with its volume.
struct iSndSysSource : public virtual iBase {
  SCF_INTERFACE(iSndSysSource, 1, 0, 0)
  // 1 is full volume; the gain applied to the samples.
  virtual void SetVolume(float volume) = 0;
  virtual float GetVolume() const = 0;
  virtual iSndSysStream* GetStream() = 0;
};

// The encoded sound data of one file.
struct iSndSysData : public virtual iBase {
  SCF_INTERFACE(iSndSysData, 1, 1, 0)
  virtual const char* GetDescription() const = 0;
  virtual size_t GetFrameCount() const = 0;
  virtual int GetFrequency() const = 0;
  virtual int GetChannels() const = 0;
};

// A loaded sound: its name, data and a stream of it.
struct iSndSysWrapper : public virtual iBase {
  SCF_INTERFACE(iSndSysWrapper, 1, 0, 0)
  virtual const char* GetName() const = 0;
  virtual iSndSysData* GetData() = 0;
  virtual iSndSysStream* GetStream() = 0;
};

struct iSndSysRenderer : public virtual iBase {
  SCF_INTERFACE(iSndSysRenderer, 1, 0, 0)
  // Makes a stream of the data for the renderer, paused at the beginning.
  // The renderer keeps it until RemoveStream.
  virtual csPtr<iSndSysStream> CreateStream(iSndSysData* data, int mode3d) = 0;
  // A source playing `stream`, one of this renderer's streams that has no
  // source yet; null otherwise. The renderer keeps it until RemoveSource.
  virtual csPtr<iSndSysSource> CreateSource(iSndSysStream* stream) = 0;
  // Stops and deletes the source. False when it is not this renderer's.
  virtual bool RemoveSource(iSndSysSource* source) = 0;
  // Releases the stream and removes any source playing it.
  virtual bool RemoveStream(iSndSysStream* stream) = 0;
  // The volumes of the music (every stream's source) and of the effects,
  // from 0 to 1, heard at once; a run told to be mute stays silent.
  virtual void SetVolumes(float music, float effects) = 0;
};

struct iSndSysLoader : public virtual iBase {
  SCF_INTERFACE(iSndSysLoader, 1, 1, 0)
  // Checks and wraps the bytes of an Ogg Vorbis file; null when they are
  // not one (another format, cut short, empty).
  virtual csPtr<iSndSysData> LoadSound(iDataBuffer* buffer, const char* description) = 0;
  // The same for an open file that stays open: checked once from end to
  // end a page at a time, then read a piece at a time by each stream as it
  // plays, never held whole (the music).
  virtual csPtr<iSndSysData> LoadSoundFile(iFile* file, const char* description) = 0;
};

// Short sounds decoded once and kept, played as one-shot sources placed in
// the world, heard from the listener (the camera) and quieter with distance.
struct iSndSysEffects : public virtual iBase {
  SCF_INTERFACE(iSndSysEffects, 1, 0, 0)
  // Decodes the whole of `data` and keeps it under `name`, in place of any
  // sound of that name. False when the data cannot be decoded; the data is
  // not needed afterwards.
  virtual bool Register(const char* name, iSndSysData* data) = 0;
  virtual bool IsRegistered(const char* name) const = 0;
  // Plays the sound once at the world point `position`, `volume` 1 being
  // full. False when the name is unknown, or when every voice is taken by
  // sounds heard louder than this one would be.
  virtual bool Play(const char* name, const csVector3& position, float volume = 1.0f) = 0;
  // Plays the sound once where the listener is, whatever the listener does
  // (a menu's clicks).
  virtual bool PlayAtListener(const char* name, float volume = 1.0f) = 0;
  // Where the sounds are heard from: a position and the directions ahead
  // and up.
  virtual void SetListener(const csVector3& position, const csVector3& forward,
                           const csVector3& up) = 0;
  // Sounds playing now.
  virtual size_t GetPlayingCount() const = 0;
};
