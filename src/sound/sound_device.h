// A sound device as the device keeper drives it: opened when there are
// tones, fed from its own thread while it plays, closed once they have
// played. SdlSoundDevice is the real one; tests have devices that play in
// real time, that take samples as fast as they are given, that stop taking
// them and that never finish opening.
#pragma once

#include <optional>

namespace quotaman {

class SpeakerFeed;

// What a device was opened with: 16-bit signed samples in the machine's
// byte order, `channels` interleaved samples to a frame, asked for
// `bufferFrames` frames at a time.
struct SoundFormat {
  int sampleRateHz = 0;
  int channels = 0;
  int bufferFrames = 0;
  friend bool operator==(const SoundFormat&, const SoundFormat&) = default;
};

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // Opens the device, not yet playing; nothing when it does not open. May
  // take long (a sound server that does not answer).
  virtual std::optional<SoundFormat> open() = 0;
  // From now until close() the device calls feed.fill from a thread of its
  // own whenever it wants a buffer.
  virtual void start(SpeakerFeed& feed) = 0;
  // Stops and closes the device, waiting for a fill under way. May never
  // return when the device is stuck.
  virtual void close() = 0;
  // At the program's normal end, from the program's thread: standard error
  // is the program's again, whatever the device is doing.
  virtual void giveBackStandardError() {}
};

}  // namespace quotaman
