// The tone generator of the running program: a player thread that takes
// tones from the ToneQueue as real time passes and drives a Speaker with
// them. The program's thread only hands tones over and, at the end, waits
// for them to have played. Adapter of ToneOutput: a std::thread of its own,
// timed by the system's steady clock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "console/devices.h"
#include "sound/tone_queue.h"

namespace quotaman {

// The sound itself. Calls come from the player thread only.
class Speaker {
 public:
  virtual ~Speaker() = default;
  // Sounds 1193182 / divider Hz until the next call; a start with the pitch
  // already sounding goes on without a break.
  virtual void start(int divider) = 0;
  virtual void silence() = 0;
};

// For a machine without sound: the tones still take their time.
class NullSpeaker : public Speaker {
 public:
  void start(int) override {}
  void silence() override {}
};

class TimedToneOutput : public ToneOutput {
 public:
  TimedToneOutput();  // silent: a NullSpeaker of its own
  explicit TimedToneOutput(Speaker& speaker);
  // Stops the player at once, silencing the speaker; tones still queued are
  // dropped (the program drains the queue first when it ends normally).
  ~TimedToneOutput() override;
  TimedToneOutput(const TimedToneOutput&) = delete;
  TimedToneOutput& operator=(const TimedToneOutput&) = delete;

  void handOver(const Tone& tone) override;
  // Returns once the last tone has ended and the speaker has been silenced.
  void drain() override;

 private:
  using SteadyClock = std::chrono::steady_clock;

  void play();
  // Sleeps until `deadline`; false when the player is being stopped.
  bool sleepUntil(SteadyClock::time_point deadline);
  void noteSilent(bool silent);

  NullSpeaker nullSpeaker_;
  Speaker& speaker_;
  ToneQueue queue_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool silent_ = true;
  std::thread player_;  // last: starts once everything above is ready
};

}  // namespace quotaman
