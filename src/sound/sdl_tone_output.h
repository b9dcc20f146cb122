// The tone generator heard through the machine's sound device, by way of
// SDL's audio subsystem. Adapter of ToneOutput: SDL2 audio, and ALSA's error
// handler looked up with dlopen.
//
// SDL calls back from its own audio thread whenever the device wants the
// next buffer, holding the device's lock meanwhile; the callback fills the
// buffer from the program's ToneQueue through a SquareWaveSynth. So the
// queue moves on exactly as fast as the sound is played: a tone leaves the
// queue when its last sample has been handed to the device, and the program
// waits on a full queue for as long as the sound takes. The buffers are kept
// small (480 frames, 10 ms) so that the queue runs ahead of what is
// heard by a steady 10 to 30 ms at most, never more from tone to tone.
//
// SDL and the sound system below it (ALSA, PulseAudio) write diagnostics to
// standard error, above all when there is no sound device. Standard error is
// usually the terminal the program draws on, so it is sent to /dev/null
// while SDL starts, opens and closes the device, SDL's own log is dropped
// and ALSA's error handler is set to one that says nothing. The driver can
// be chosen with SDL's own SDL_AUDIODRIVER variable, as for any SDL program.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "console/devices.h"
#include "sound/square_wave_synth.h"
#include "sound/tone_queue.h"

namespace quotaman {

class SdlToneOutput : public ToneOutput {
 public:
  // What the device was opened with: 16-bit signed samples in the machine's
  // byte order, `channels` interleaved samples to a frame.
  struct Format {
    int sampleRateHz = 0;
    int channels = 0;
    int bufferFrames = 0;
  };

  // Opens the default sound device, silently; nothing when SDL has no audio
  // driver that works here or the device does not open.
  static std::unique_ptr<SdlToneOutput> open();

  // Stops the sound at once; tones still queued are dropped (the program
  // drains the queue first when it ends normally).
  ~SdlToneOutput() override;
  SdlToneOutput(const SdlToneOutput&) = delete;
  SdlToneOutput& operator=(const SdlToneOutput&) = delete;

  void handOver(const Tone& tone) override;
  // Returns once the last tone has been played: its samples have left the
  // queue and the device has asked for two more buffers since, so they have
  // been sounded.
  void drain() override;

  Format format() const { return format_; }

 private:
  SdlToneOutput() = default;
  bool start();
  static void fillCallback(void* self, std::uint8_t* stream, int byteCount);
  void fill(std::uint8_t* stream, int byteCount);

  ToneQueue queue_;
  std::optional<SquareWaveSynth> synth_;  // made once the sample rate is known
  Format format_;
  bool audioStarted_ = false;  // SDL's audio subsystem
  std::uint32_t device_ = 0;   // SDL_AudioDeviceID; 0 while none is open

  std::mutex mutex_;  // held by the callback while it fills a buffer
  std::condition_variable filled_;
  std::int64_t buffersFilled_ = 0;
  std::int64_t lastToneBuffer_ = 0;  // the number of the last buffer a tone sounded in
};

}  // namespace quotaman
