#pragma once
// Input loudness for the voice visual: at most one report every 50 ms.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace speech_engine {

class LevelMeter {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kInterval = std::chrono::milliseconds(50);

  // The level to report for this buffer of 16-bit samples, or nothing when the last report is
  // under 50 ms old or the buffer is empty (an empty buffer still counts as a report's time).
  std::optional<float> measure(const int16_t* samples, std::size_t count, Clock::time_point now) {
    if (last_ && now - *last_ < kInterval) return std::nullopt;
    last_ = now;
    if (count == 0 || !samples) return std::nullopt;
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
      double x = samples[i] / 32768.0;
      sum += x * x;
    }
    // Speech sits far below full scale; ×6 makes a normal voice fill most of the range.
    return static_cast<float>(std::min(std::sqrt(sum / static_cast<double>(count)) * 6.0, 1.0));
  }

 private:
  std::optional<Clock::time_point> last_;
};

}  // namespace speech_engine
