#include "sound/alsa_sound_device.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "posix/posix_library_symbols.h"
#include "sound/posix_sound_presence.h"
#include "sound/speaker_feed.h"
#include "sound/tone_schedule.h"

namespace quotaman {

namespace {

// 48 kHz is what most sound hardware runs at natively; a device that has
// another rate gives its nearest, and the synthesiser plays at any. A
// period of 480 frames is 10 ms at 48 kHz.
constexpr unsigned int wantedSampleRateHz = 48000;
constexpr snd_pcm_uframes_t wantedPeriodFrames = 480;
// How deep a chain of devices is followed (plug -> rate -> file -> ...);
// ALSA's own definitions go four or five deep.
constexpr int deepestChain = 32;

std::int64_t cyclesOfFrames(std::int64_t frames, int rateHz) {
  return frames * timerClockCyclesPerSecond / rateHz;
}

// ---- Standard error, quiet while a device is open ------------------------------

// From the opening of a device to its close standard error goes to
// /dev/null, where it is a terminal. The program's own messages come after
// the normal end or the end of the run, which give it back, or before any
// tone. Without the two descriptors this takes, no device is opened.
class StandardErrorQuieter {
 public:
  bool quiet() {
    std::lock_guard lock(mutex_);
    if (savedFd_ >= 0 || isatty(STDERR_FILENO) == 0) {
      return true;
    }
    std::fflush(stderr);
    const int nullFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nullFd < 0) {
      return false;
    }
    savedFd_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (savedFd_ >= 0) {
      dup2(nullFd, STDERR_FILENO);
    }
    ::close(nullFd);
    return savedFd_ >= 0;
  }
  void restore() {
    std::lock_guard lock(mutex_);
    if (savedFd_ < 0) {
      return;
    }
    std::fflush(stderr);
    dup2(savedFd_, STDERR_FILENO);
    ::close(savedFd_);
    savedFd_ = -1;
  }

 private:
  std::mutex mutex_;
  int savedFd_ = -1;
};

StandardErrorQuieter& standardError() {
  static StandardErrorQuieter quieter;
  return quieter;
}

// ALSA's configuration is read and devices are opened by one thread at a
// time: a keeper left behind in a close that hangs must not meet the next.
std::recursive_mutex& alsaCalls() {
  static std::recursive_mutex calls;
  return calls;
}

// ---- The library, loaded once -------------------------------------------------

struct AlsaLibrary {
  decltype(&snd_lib_error_set_handler) setErrorHandler = nullptr;
  decltype(&snd_config_update_ref) configUpdateRef = nullptr;
  decltype(&snd_config_unref) configUnref = nullptr;
  decltype(&snd_config_search_definition) searchDefinition = nullptr;
  decltype(&snd_config_delete) configDelete = nullptr;
  decltype(&snd_config_get_type) configType = nullptr;
  decltype(&snd_config_get_id) configId = nullptr;
  decltype(&snd_config_get_string) configString = nullptr;
  decltype(&snd_config_iterator_first) iteratorFirst = nullptr;
  decltype(&snd_config_iterator_next) iteratorNext = nullptr;
  decltype(&snd_config_iterator_end) iteratorEnd = nullptr;
  decltype(&snd_config_iterator_entry) iteratorEntry = nullptr;
  decltype(&snd_pcm_open_lconf) openLconf = nullptr;
  decltype(&snd_pcm_close) close = nullptr;
  decltype(&snd_pcm_hw_params_malloc) hwMalloc = nullptr;
  decltype(&snd_pcm_hw_params_free) hwFree = nullptr;
  decltype(&snd_pcm_hw_params_any) hwAny = nullptr;
  decltype(&snd_pcm_hw_params_set_access) hwSetAccess = nullptr;
  decltype(&snd_pcm_hw_params_set_format) hwSetFormat = nullptr;
  decltype(&snd_pcm_hw_params_set_channels_near) hwSetChannelsNear = nullptr;
  decltype(&snd_pcm_hw_params_set_rate_near) hwSetRateNear = nullptr;
  decltype(&snd_pcm_hw_params_set_period_size_near) hwSetPeriodNear = nullptr;
  decltype(&snd_pcm_hw_params_set_buffer_size_near) hwSetBufferNear = nullptr;
  decltype(&snd_pcm_hw_params) hwParams = nullptr;
  decltype(&snd_pcm_sw_params_malloc) swMalloc = nullptr;
  decltype(&snd_pcm_sw_params_free) swFree = nullptr;
  decltype(&snd_pcm_sw_params_current) swCurrent = nullptr;
  decltype(&snd_pcm_sw_params_set_avail_min) swSetAvailMin = nullptr;
  decltype(&snd_pcm_sw_params_set_start_threshold) swSetStartThreshold = nullptr;
  decltype(&snd_pcm_sw_params) swParams = nullptr;
  decltype(&snd_pcm_poll_descriptors_count) pollCount = nullptr;
  decltype(&snd_pcm_poll_descriptors) pollDescriptors = nullptr;
  decltype(&snd_pcm_poll_descriptors_revents) pollRevents = nullptr;
  decltype(&snd_pcm_avail_update) availUpdate = nullptr;
  decltype(&snd_pcm_writei) writei = nullptr;
  decltype(&snd_pcm_recover) recover = nullptr;
  decltype(&snd_pcm_delay) delay = nullptr;
  decltype(&snd_pcm_state) state = nullptr;
  decltype(&snd_pcm_drop) drop = nullptr;
};

extern "C" {
static void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
}

const AlsaLibrary* loadAlsa() {
  static const AlsaLibrary* const loaded = []() -> const AlsaLibrary* {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) {
      return nullptr;  // never unloaded once loaded: a plugin's threads may outlive a close
    }
    static AlsaLibrary l;
    const bool found =
        lookUp(alsa, "snd_lib_error_set_handler", l.setErrorHandler) &&
        lookUp(alsa, "snd_config_update_ref", l.configUpdateRef) &&
        lookUp(alsa, "snd_config_unref", l.configUnref) &&
        lookUp(alsa, "snd_config_search_definition", l.searchDefinition) &&
        lookUp(alsa, "snd_config_delete", l.configDelete) &&
        lookUp(alsa, "snd_config_get_type", l.configType) &&
        lookUp(alsa, "snd_config_get_id", l.configId) &&
        lookUp(alsa, "snd_config_get_string", l.configString) &&
        lookUp(alsa, "snd_config_iterator_first", l.iteratorFirst) &&
        lookUp(alsa, "snd_config_iterator_next", l.iteratorNext) &&
        lookUp(alsa, "snd_config_iterator_end", l.iteratorEnd) &&
        lookUp(alsa, "snd_config_iterator_entry", l.iteratorEntry) &&
        lookUp(alsa, "snd_pcm_open_lconf", l.openLconf) && lookUp(alsa, "snd_pcm_close", l.close) &&
        lookUp(alsa, "snd_pcm_hw_params_malloc", l.hwMalloc) &&
        lookUp(alsa, "snd_pcm_hw_params_free", l.hwFree) &&
        lookUp(alsa, "snd_pcm_hw_params_any", l.hwAny) &&
        lookUp(alsa, "snd_pcm_hw_params_set_access", l.hwSetAccess) &&
        lookUp(alsa, "snd_pcm_hw_params_set_format", l.hwSetFormat) &&
        lookUp(alsa, "snd_pcm_hw_params_set_channels_near", l.hwSetChannelsNear) &&
        lookUp(alsa, "snd_pcm_hw_params_set_rate_near", l.hwSetRateNear) &&
        lookUp(alsa, "snd_pcm_hw_params_set_period_size_near", l.hwSetPeriodNear) &&
        lookUp(alsa, "snd_pcm_hw_params_set_buffer_size_near", l.hwSetBufferNear) &&
        lookUp(alsa, "snd_pcm_hw_params", l.hwParams) &&
        lookUp(alsa, "snd_pcm_sw_params_malloc", l.swMalloc) &&
        lookUp(alsa, "snd_pcm_sw_params_free", l.swFree) &&
        lookUp(alsa, "snd_pcm_sw_params_current", l.swCurrent) &&
        lookUp(alsa, "snd_pcm_sw_params_set_avail_min", l.swSetAvailMin) &&
        lookUp(alsa, "snd_pcm_sw_params_set_start_threshold", l.swSetStartThreshold) &&
        lookUp(alsa, "snd_pcm_sw_params", l.swParams) &&
        lookUp(alsa, "snd_pcm_poll_descriptors_count", l.pollCount) &&
        lookUp(alsa, "snd_pcm_poll_descriptors", l.pollDescriptors) &&
        lookUp(alsa, "snd_pcm_poll_descriptors_revents", l.pollRevents) &&
        lookUp(alsa, "snd_pcm_avail_update", l.availUpdate) &&
        lookUp(alsa, "snd_pcm_writei", l.writei) && lookUp(alsa, "snd_pcm_recover", l.recover) &&
        lookUp(alsa, "snd_pcm_delay", l.delay) && lookUp(alsa, "snd_pcm_state", l.state) &&
        lookUp(alsa, "snd_pcm_drop", l.drop);
    if (!found) {
      return nullptr;
    }
    l.setErrorHandler(&ignoreAlsaError);
    return &l;
  }();
  return loaded;
}

// ---- What a device's chain writes into ------------------------------------------

// The name a file plugin writes into, as it expands it for the format the
// device is opened with: %r the rate, %c the channels, %b the bits, %f the
// format's name, %% a percent sign.
std::string expandedFileName(const std::string& name) {
  std::string expanded;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '%' || i + 1 == name.size()) {
      expanded += name[i];
      continue;
    }
    switch (name[++i]) {
      case 'r':
        expanded += std::to_string(wantedSampleRateHz);
        break;
      case 'c':
        expanded += '1';
        break;
      case 'b':
        expanded += "16";
        break;
      case 'f':
        expanded += "S16_LE";
        break;
      case '%':
        expanded += '%';
        break;
      default:
        expanded += '%';
        expanded += name[i];
    }
  }
  return expanded;
}

class ChainWalk {
 public:
  ChainWalk(const AlsaLibrary& alsa, snd_config_t* top) : alsa_(alsa), top_(top) {}

  // The definition named `key` among `base` (pcm, pcm_slave), expanded
  // with the arguments of its name ("name:ARG,..."), as ALSA opens it.
  void definition(const char* base, const char* key, int depth) {
    if (depth > deepestChain) {
      writes.unknown = true;
      return;
    }
    snd_config_t* found = nullptr;
    if (alsa_.searchDefinition(top_, base, key, &found) < 0 || found == nullptr) {
      return;  // not defined: it does not open
    }
    node(found, depth);
    alsa_.configDelete(found);
  }

  // A device's definition, or a node within it: a file plugin's file, and
  // every device it leads to, by name or defined in place.
  void node(snd_config_t* config, int depth) {
    if (depth > deepestChain) {
      writes.unknown = true;
      return;
    }
    if (alsa_.configType(config) != SND_CONFIG_TYPE_COMPOUND) {
      return;
    }
    bool isFile = false;
    snd_config_t* file = nullptr;
    forEachChild(config, [&](snd_config_t* child, const std::string& id) {
      const char* text = nullptr;
      if (id == "type" && alsa_.configString(child, &text) >= 0 && text != nullptr) {
        isFile = std::string_view(text) == "file";
      } else if (id == "file") {
        file = child;
      }
    });
    if (isFile && file != nullptr) {
      const char* text = nullptr;
      if (alsa_.configType(file) == SND_CONFIG_TYPE_STRING) {
        if (alsa_.configString(file, &text) >= 0 && text != nullptr && text[0] != '|') {
          writes.files.push_back(expandedFileName(text));
        }  // "|command": a program the user runs, reading the sound
      } else {
        writes.descriptor = true;  // a descriptor number
      }
    }
    forEachChild(config, [&](snd_config_t* child, const std::string& id) {
      const snd_config_type_t type = alsa_.configType(child);
      const char* text = nullptr;
      if (type == SND_CONFIG_TYPE_COMPOUND) {
        node(child, depth + 1);
      } else if (type == SND_CONFIG_TYPE_STRING && (id == "pcm" || id == "slave") &&
                 alsa_.configString(child, &text) >= 0 && text != nullptr) {
        definition(id == "pcm" ? "pcm" : "pcm_slave", text, depth + 1);
      }
    });
  }

  DeviceWrites writes;

 private:
  template <typename Visit>
  void forEachChild(snd_config_t* config, Visit visit) {
    for (snd_config_iterator_t i = alsa_.iteratorFirst(config); i != alsa_.iteratorEnd(config);
         i = alsa_.iteratorNext(i)) {
      snd_config_t* child = alsa_.iteratorEntry(i);
      const char* id = nullptr;
      if (alsa_.configId(child, &id) >= 0 && id != nullptr) {
        visit(child, std::string(id));
      }
    }
  }

  const AlsaLibrary& alsa_;
  snd_config_t* top_;
};

DeviceWrites walkDevice(const AlsaLibrary& alsa, snd_config_t* top, const std::string& name) {
  ChainWalk walk(alsa, top);
  walk.definition("pcm", name.c_str(), 0);
  return walk.writes;
}

bool writesIntoTheRun(const DeviceWrites& writes, const RunFiles& runFiles) {
  if (writes.unknown || writes.descriptor) {
    return true;
  }
  return std::any_of(writes.files.begin(), writes.files.end(),
                     [&](const std::string& file) { return isRunFile(file, runFiles); });
}

// The device set up for 16-bit mono samples written frame by frame, at the
// rate nearest 48 kHz, a period of about 10 ms and room for queueCycles.
std::optional<SoundFormat> configure(const AlsaLibrary& alsa, snd_pcm_t* pcm) {
  snd_pcm_hw_params_t* hw = nullptr;
  if (alsa.hwMalloc(&hw) < 0) {
    return std::nullopt;
  }
  unsigned int rate = wantedSampleRateHz;
  unsigned int channels = 1;
  snd_pcm_uframes_t period = wantedPeriodFrames;
  snd_pcm_uframes_t buffer = 0;
  int dir = 0;
  bool ok = alsa.hwAny(pcm, hw) >= 0 &&
            alsa.hwSetAccess(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
            alsa.hwSetFormat(pcm, hw, SND_PCM_FORMAT_S16) >= 0 &&
            alsa.hwSetChannelsNear(pcm, hw, &channels) >= 0 &&
            alsa.hwSetRateNear(pcm, hw, &rate, &dir) >= 0 && rate > 0 &&
            rate <= static_cast<unsigned int>(timerClockCyclesPerSecond);
  if (ok) {
    period = std::max<snd_pcm_uframes_t>(1, wantedPeriodFrames * rate / wantedSampleRateHz);
    buffer = std::max<snd_pcm_uframes_t>(
        2 * period, static_cast<snd_pcm_uframes_t>(AlsaSoundDevice::queueCycles * rate /
                                                   timerClockCyclesPerSecond));
    dir = 0;
    ok = alsa.hwSetPeriodNear(pcm, hw, &period, &dir) >= 0 &&
         alsa.hwSetBufferNear(pcm, hw, &buffer) >= 0 && alsa.hwParams(pcm, hw) >= 0;
  }
  alsa.hwFree(hw);
  if (!ok || channels < 1 || channels > 8 || period < 1 || buffer < period) {
    return std::nullopt;
  }
  // Woken for every period of room; playing from the second period written,
  // so that a pump woken late at the start leaves no gap.
  snd_pcm_sw_params_t* sw = nullptr;
  if (alsa.swMalloc(&sw) < 0) {
    return std::nullopt;
  }
  ok = alsa.swCurrent(pcm, sw) >= 0 && alsa.swSetAvailMin(pcm, sw, period) >= 0 &&
       alsa.swSetStartThreshold(pcm, sw, std::min(buffer, 2 * period)) >= 0 &&
       alsa.swParams(pcm, sw) >= 0;
  alsa.swFree(sw);
  if (!ok) {
    return std::nullopt;
  }
  return SoundFormat{static_cast<int>(rate), static_cast<int>(channels), static_cast<int>(period)};
}

}  // namespace

std::optional<DeviceWrites> alsaDeviceWrites(const std::string& name) {
  const std::lock_guard calls(alsaCalls());
  const AlsaLibrary* alsa = loadAlsa();
  snd_config_t* top = nullptr;
  if (alsa == nullptr || alsa->configUpdateRef(&top) < 0 || top == nullptr) {
    return std::nullopt;
  }
  DeviceWrites writes = walkDevice(*alsa, top, name);
  alsa->configUnref(top);
  return writes;
}

// ---- AlsaSoundDevice ------------------------------------------------------------

AlsaSoundDevice::AlsaSoundDevice(std::string name, RunFiles runFiles)
    : name_(std::move(name)), runFiles_(std::move(runFiles)) {
  // PipeWire's ALSA plugin reads its log level when it starts; environment
  // variables can be set safely only while one thread runs.
  setenv("PIPEWIRE_DEBUG", "0", 0);
}

AlsaSoundDevice::~AlsaSoundDevice() {
  close();
}

std::optional<SoundFormat> AlsaSoundDevice::open() {
  const std::lock_guard calls(alsaCalls());
  const AlsaLibrary* alsa = loadAlsa();
  if (alsa == nullptr) {
    return std::nullopt;
  }
  snd_config_t* top = nullptr;
  if (alsa->configUpdateRef(&top) < 0 || top == nullptr) {
    return std::nullopt;
  }
  // The file a file plugin writes into is truncated as the device opens:
  // the chain is looked at first, in the very tree the device opens from.
  if (writesIntoTheRun(walkDevice(*alsa, top, name_), runFiles_) || !standardError().quiet()) {
    alsa->configUnref(top);
    return std::nullopt;
  }
  snd_pcm_t* pcm = nullptr;
  const int opened =
      alsa->openLconf(&pcm, name_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK, top);
  alsa->configUnref(top);
  if (opened < 0 || pcm == nullptr) {
    standardError().restore();
    return std::nullopt;
  }
  pcm_ = pcm;
  const std::optional<SoundFormat> format = configure(*alsa, pcm);
  if (!format) {
    close();
    return std::nullopt;
  }
  format_ = *format;
  return format_;
}

void AlsaSoundDevice::start(SpeakerFeed& feed) {
  const std::lock_guard calls(alsaCalls());
  {
    std::lock_guard lock(pumpMutex_);
    pumpStopping_ = false;
  }
  try {
    pump_ = std::thread([this, &feed] { pump(feed); });
  } catch (const std::system_error&) {
  }
}

void AlsaSoundDevice::close() {
  const std::lock_guard calls(alsaCalls());
  if (pump_.joinable()) {
    {
      std::lock_guard lock(pumpMutex_);
      pumpStopping_ = true;
    }
    pump_.join();  // within a period, or never when the device is stuck in a write
  }
  if (pcm_ != nullptr) {
    const AlsaLibrary& alsa = *loadAlsa();
    auto* pcm = static_cast<snd_pcm_t*>(pcm_);
    // What the device holds is the end of the tones and the silence after
    // them: it plays, for as long as it lasts and a period more at most (a
    // device that has stopped taking samples plays none of it).
    const auto playOut =
        std::chrono::steady_clock::now() +
        std::chrono::microseconds(
            (queueCycles + cyclesOfFrames(format_.bufferFrames, format_.sampleRateHz)) * 1'000'000 /
            timerClockCyclesPerSecond);
    snd_pcm_sframes_t held = 0;
    while (alsa.state(pcm) == SND_PCM_STATE_RUNNING && alsa.delay(pcm, &held) >= 0 && held > 0 &&
           std::chrono::steady_clock::now() < playOut) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    alsa.drop(pcm);
    alsa.close(pcm);
    pcm_ = nullptr;
  }
  standardError().restore();
}

void AlsaSoundDevice::giveBackStandardError() {
  standardError().restore();
}

bool AlsaSoundDevice::stopping() {
  std::lock_guard lock(pumpMutex_);
  return pumpStopping_;
}

// Writes a period whenever the device has room for one, the feed holding
// back a device that takes them faster than they sound; waits on the
// device's descriptors, a period's time at most, while it has none.
void AlsaSoundDevice::pump(SpeakerFeed& feed) {
  // Named for whoever looks at the program's threads (top -H, the benchmark).
  pthread_setname_np(pthread_self(), "speaker");
  const AlsaLibrary& alsa = *loadAlsa();
  auto* pcm = static_cast<snd_pcm_t*>(pcm_);
  const auto frames = static_cast<snd_pcm_uframes_t>(format_.bufferFrames);
  std::vector<std::int16_t> buffer(frames * static_cast<std::size_t>(format_.channels));
  std::vector<pollfd> fds;
  const int count = alsa.pollCount(pcm);
  if (count > 0) {
    fds.resize(static_cast<std::size_t>(count));
    fds.resize(static_cast<std::size_t>(
        std::max(0, alsa.pollDescriptors(pcm, fds.data(), static_cast<unsigned int>(count)))));
  }
  const int periodMs = static_cast<int>(
      std::max<std::int64_t>(1, cyclesOfFrames(format_.bufferFrames, format_.sampleRateHz) * 1000 /
                                    timerClockCyclesPerSecond));
  // A period rendered and not yet taken (the device had no room after all).
  snd_pcm_uframes_t pending = 0;
  while (!stopping()) {
    const snd_pcm_sframes_t room = alsa.availUpdate(pcm);
    if (room < 0) {
      if (alsa.recover(pcm, static_cast<int>(room), 1) < 0) {
        feed.drop();  // it will not play again
        return;
      }
      continue;
    }
    if (static_cast<snd_pcm_uframes_t>(room) >= frames) {
      if (pending == 0) {
        feed.fill(buffer);  // may sleep, holding no lock of ALSA's
        pending = frames;
      }
      const std::int16_t* from =
          buffer.data() + (frames - pending) * static_cast<std::size_t>(format_.channels);
      const snd_pcm_sframes_t written = alsa.writei(pcm, from, pending);
      if (written > 0) {
        pending -= static_cast<snd_pcm_uframes_t>(written);
      } else if (written < 0 && written != -EAGAIN &&
                 alsa.recover(pcm, static_cast<int>(written), 1) < 0) {
        feed.drop();
        return;
      }
      continue;
    }
    if (feed.fallenBehindNow()) {
      feed.drop();  // it has stopped taking samples
      return;
    }
    if (fds.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
      continue;
    }
    if (::poll(fds.data(), fds.size(), periodMs) > 0) {
      unsigned short events = 0;
      alsa.pollRevents(pcm, fds.data(), static_cast<unsigned int>(fds.size()), &events);
    }
  }
}

std::string alsaDeviceName() {
  const char* named = std::getenv("QUOTAMAN_SOUND_DEVICE");
  return named != nullptr && named[0] != '\0' ? std::string(named) : std::string("default");
}

std::unique_ptr<DeviceKeeper> keepAlsaSoundDevice(std::shared_ptr<ClockedToneOutput> tones,
                                                  const RunFiles& runFiles) {
  if (!soundDeviceMayBeThere()) {
    return nullptr;
  }
  // The run's own files come first: the sound is kept only while the
  // descriptors leave them room and the sound its own. Counted here, before
  // the sound has a thread, so that nothing the sound opens meets the count
  // or the run's opening of its files.
  if (!soundHasDescriptorsToSpare(runFiles.descriptorsStillNeeded)) {
    return nullptr;
  }
  try {
    return std::make_unique<DeviceKeeper>(
        std::move(tones), std::make_unique<AlsaSoundDevice>(alsaDeviceName(), runFiles));
  } catch (const std::system_error&) {
    return nullptr;  // no thread to be had
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace quotaman
