// The program's speaker: the sound as the composition root sees it, one
// face over the tone clock, the tone output, the device keeper and ALSA
// (clocked_tone_output.h tells the way of a tone through them). The tones
// keep their time on the steady clock whatever happens to the sound; they
// are heard on the machine's sound device where they can be and the
// session wants them there, as the terminal's bell where it wants that,
// and not at all otherwise (sound_mode.h). Adapter: getenv for the
// session's place (SSH's variables), and the steady clock, the device's
// guard and ALSA below.
#pragma once

#include <functional>
#include <memory>

#include "console/devices.h"
#include "console/screen_output.h"
#include "sound/run_files.h"
#include "sound/sound_mode.h"

namespace quotaman {

class Speaker {
 public:
  // The tones on the steady clock, heard as `choice` says for the screen;
  // for the device, its keeper started, which keeps the sound off
  // `runFiles` and their descriptors. Made before any other thread of the
  // program runs (the keeper counts the descriptors, and ALSA's device sets
  // PipeWire's log level), and before the run opens what runFiles counts.
  Speaker(SoundChoice choice, ScreenOutput screen, const RunFiles& runFiles);
  // Lets the last tones sound out on a device that plays on.
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  ToneOutput& tones();

  // The tones told to what hears them: the device's keeper at each hand-over
  // and at the drain, or `ringBell` for every beep handed over (on the
  // program's thread, in order with what it draws), or nothing. Set once
  // the bell can ring and before the first tone; unhook() before the bell
  // goes.
  void hook(std::function<void()> ringBell);
  void unhook();

 private:
  std::shared_ptr<ClockedToneOutput> tones_;
  SoundMode mode_;
  std::unique_ptr<DeviceKeeper> keeper_;
};

}  // namespace quotaman
