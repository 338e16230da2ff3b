#pragma once
#include "platform/app-folders.hpp"
// Named sounds through libcanberra. "Glass" is a short chime of our own, written once as a
// WAV file into the cache folder; other names are looked up in the sound theme. Silent where
// no sound server runs.
#include <filesystem>
#include <mutex>

#include "platform/sound.hpp"

struct ca_context;

namespace platform {

class CanberraSound final : public Sound {
 public:
  explicit CanberraSound(std::filesystem::path cache_dir);
  ~CanberraSound() override;
  void play(const std::string& name) override;

  // The chime's bytes (16-bit mono PCM WAV); public so tests can check the file's shape.
  static std::string glass_wav();

 private:
  std::mutex mutex_;
  ca_context* context_ = nullptr;
  std::filesystem::path cache_dir_;
  bool tried_ = false;
};


}  // namespace platform
