/*
 * Plays named sounds through a libcanberra context that is created on the first play and kept
 * until destruction. The name "Glass" is synthesised into a WAV file in the cache folder and
 * played from there, while other names go to the sound theme as event ids. A mutex covers the
 * whole of play(), so creating the context and writing the file happen in one thread at a time.
 */
#include "sound-canberra.hpp"

#include <canberra.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/atomic-file.hpp"
#include "shell/log.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {
// WAV numbers are little-endian: 0x1234 is written as 34 12, whatever the machine's byte order.
void put16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xff));
  s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
}  // namespace

std::string CanberraSound::glass_wav() {
  constexpr std::uint32_t rate = 44100;
  // Multiplying first keeps the integer division exact: 44100 * 6 / 10 = 26460 samples, or 52920
  // bytes.
  constexpr std::uint32_t samples = rate * 6 / 10;  // 0.6 s
  std::string pcm;
  pcm.reserve(samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i) {
    double t = static_cast<double>(i) / rate;
    // A struck glass: a bright fundamental with two inharmonic partials, fast attack, long decay.
    double attack = std::min(1.0, t / 0.004);
    double v = 0.55 * std::sin(2 * M_PI * 1568.0 * t) * std::exp(-t * 6.0) +
               0.25 * std::sin(2 * M_PI * 3951.0 * t) * std::exp(-t * 11.0) +
               0.12 * std::sin(2 * M_PI * 6272.0 * t) * std::exp(-t * 18.0);
    // The partials add up to at most 0.55 + 0.25 + 0.12 = 0.92, so the largest value is below 0.92
    // * 0.6 * 32767, about 18087, and fits in 16 bits.
    auto sample = static_cast<std::int16_t>(std::lround(v * attack * 0.6 * 32767));
    put16(pcm, static_cast<std::uint16_t>(sample));
  }
  std::string wav = "RIFF";
  // The RIFF size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
  // the data header make 36, plus the samples.
  put32(wav, 36 + static_cast<std::uint32_t>(pcm.size()));
  wav += "WAVEfmt ";
  put32(wav, 16);
  put16(wav, 1);  // PCM
  put16(wav, 1);  // mono
  put32(wav, rate);
  // Bytes per second, then bytes per frame and bits per sample; the three must agree with the
  // 16-bit mono samples above.
  put32(wav, rate * 2);
  put16(wav, 2);
  put16(wav, 16);
  wav += "data";
  put32(wav, static_cast<std::uint32_t>(pcm.size()));
  return wav + pcm;
}

CanberraSound::CanberraSound(fs::path cache_dir) : cache_dir_(std::move(cache_dir)) {}

CanberraSound::~CanberraSound() {
  if (context_) ca_context_destroy(context_);
}

void CanberraSound::play(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (!context_) {
    // Creation is attempted once per object; after a failure, later calls return here without a
    // sound.
    if (tried_) return;
    tried_ = true;
    if (ca_context_create(&context_) != CA_SUCCESS) {
      context_ = nullptr;
      return;
    }
    ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Quorbel", CA_PROP_APPLICATION_ID,
                            "com.quorbel.app", nullptr);
  }
  int result;
  if (name == "Glass") {
    fs::path file = cache_dir_ / "glass.wav";
    std::error_code ec;
    // An existing file is played as it is, so a change to glass_wav() doesn't reach a cache that
    // already holds one.
    if (!fs::exists(file, ec)) {
      fs::create_directories(cache_dir_, ec);
      if (!write_file_atomic(file, glass_wav())) return;
    }
    result = ca_context_play(context_, 0, CA_PROP_MEDIA_FILENAME, file.c_str(), CA_PROP_MEDIA_ROLE, "event",
                             CA_PROP_EVENT_DESCRIPTION, "Reminder", nullptr);
  } else {
    result = ca_context_play(context_, 0, CA_PROP_EVENT_ID, name.c_str(), CA_PROP_MEDIA_ROLE, "event", nullptr);
  }
  // An unavailable sound system or an unknown name is an expected case and isn't logged.
  if (result != CA_SUCCESS && result != CA_ERROR_NOTAVAILABLE && result != CA_ERROR_NOTFOUND)
    shell::log(std::string("sound failed: ") + ca_strerror(result));
}

}  // namespace platform
