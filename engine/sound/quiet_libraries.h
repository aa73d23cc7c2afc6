// Keeps the sound libraries' own diagnostics off the terminal: on a machine
// without a sound card OpenAL Soft and ALSA print a screenful of errors at
// every start, where the renderer's one line ("no sound output device")
// says all a player needs. A player who asks for OpenAL's log
// (ALSOFT_LOGLEVEL) still gets it.
#pragma once

namespace kelvox::sound {

// Call on the main thread before the first OpenAL call.
void QuietSoundLibraries();

}  // namespace kelvox::sound
