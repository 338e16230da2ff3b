/*
 * Checks the header and length of the generated chime, and that the sound player and the front-app
 * lookup cope without a sound server or display: playing simply returns, the process id is 0 and
 * activation fails.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/linux/front-app-x11.hpp"
#include "platform/linux/sound-canberra.hpp"

namespace {

TEST(GlassChime, IsAShortMonoWav) {
  auto wav = platform::CanberraSound::glass_wav();
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(wav.substr(36, 4), "data");
  std::uint32_t data_size;
  std::memcpy(&data_size, wav.data() + 40, 4);
  EXPECT_EQ(data_size, wav.size() - 44);
  // At two bytes a sample, 0.6 s is 26460 samples or 52920 bytes.
  EXPECT_NEAR(data_size / 2.0 / 44100, 0.6, 0.01);
}

TEST(GlassChime, PlayingWithoutASoundServerIsQuiet) {
  auto dir = std::filesystem::temp_directory_path() / ("quorbel-sound-" + std::to_string(::getpid()));
  {
    platform::CanberraSound sound(dir);
    sound.play("Glass");
    sound.play("no-such-sound");
  }
  std::filesystem::remove_all(dir);
}

TEST(X11FrontApp, WithoutADisplayKnowsNothing) {
  platform::X11FrontApp front;  // no GDK display opened in this process
  EXPECT_EQ(front.frontmost_pid(), 0u);
  EXPECT_FALSE(front.activate(1234));
}

}  // namespace
