#pragma once
// A private PulseAudio server for a test: its own runtime folder, a pipe source as the
// microphone (16 kHz mono, written by the test), stopped by its pid. PULSE_SERVER points the
// test process at it while it runs.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/test-files.hpp"

namespace speech_test {

namespace fs = std::filesystem;
using Samples = std::vector<int16_t>;

inline bool have_program(const char* path) { return ::access(path, X_OK) == 0; }

// Standard output of a shell command line (the test's own fixed commands only).
inline std::string command_output(const std::string& line) {
  std::string out;
  if (FILE* p = ::popen(line.c_str(), "r")) {
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

class SoundServer {
 public:
  enum class Source { Pipe, MonitorOnly };

  explicit SoundServer(Source source = Source::Pipe) : dir_(fakes::test_dir("pulse")) {
    fs::create_directories(dir_);
    socket_ = (dir_ / "native").string();
    fifo_ = (dir_ / "mic.fifo").string();
    std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket_;
    std::string module = source == Source::Pipe
                             ? "module-pipe-source source_name=mic file=" + fifo_ + " format=s16le rate=16000 channels=1"
                             : "module-null-sink sink_name=speakers";
    pid_ = ::fork();
    if (pid_ == 0) {
      std::string home = dir_.string();
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
      ::unsetenv("DISPLAY");
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl("/usr/bin/pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
              "--use-pid-file=no", "--disable-shm=yes", "-L", protocol.c_str(), "-L", module.c_str(), (char*)nullptr);
      ::_exit(127);
    }
    ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (command_output("pactl info 2>/dev/null").find("Server Name") != std::string::npos) {
        ready_ = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  ~SoundServer() {
    if (fifo_fd_ >= 0) ::close(fifo_fd_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    ::unsetenv("PULSE_SERVER");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  bool ready() const { return ready_; }

  // Ends the server at once, as a crash would.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // Record streams open on the server right now.
  int capture_streams() const {
    std::string out = command_output("pactl list short source-outputs 2>/dev/null");
    int lines = 0;
    for (char c : out) lines += c == '\n';
    return lines;
  }

  // Waits until `count` record streams are open.
  bool wait_for_capture(int count = 1, std::chrono::seconds deadline = std::chrono::seconds(30)) const {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
      if (capture_streams() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  // Plays samples into the microphone, all at once or paced like a live voice.
  void play(const Samples& samples, bool paced = false) {
    if (fifo_fd_ < 0) fifo_fd_ = ::open(fifo_.c_str(), O_WRONLY);
    constexpr std::size_t chunk = 1600;  // 100 ms
    for (std::size_t i = 0; i < samples.size(); i += chunk) {
      std::size_t n = std::min(chunk, samples.size() - i);
      const char* bytes = reinterpret_cast<const char*>(samples.data() + i);
      std::size_t left = n * sizeof(int16_t);
      while (left > 0) {
        ssize_t wrote = ::write(fifo_fd_, bytes, left);
        if (wrote <= 0) return;
        bytes += wrote;
        left -= static_cast<std::size_t>(wrote);
      }
      if (paced) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // A sentence spoken by flite at 16 kHz.
  Samples speech(const std::string& sentence) const {
    fs::path wav = dir_ / "sentence.wav";
    std::string line = "/usr/bin/flite -voice kal16 -t '" + sentence + "' -o '" + wav.string() + "'";
    if (std::system(line.c_str()) != 0) return {};
    std::string bytes = fakes::read_file(wav);
    Samples out;
    if (bytes.size() <= 44) return out;
    out.resize((bytes.size() - 44) / 2);
    std::memcpy(out.data(), bytes.data() + 44, out.size() * 2);
    return out;
  }

  static Samples silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * 16000), 0); }

  // A full-scale square wave at 500 Hz.
  static Samples tone(double seconds) {
    Samples out(static_cast<std::size_t>(seconds * 16000));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = (i / 16) % 2 ? 32767 : -32767;
    return out;
  }

 private:
  fs::path dir_;
  std::string socket_, fifo_;
  pid_t pid_ = -1;
  int fifo_fd_ = -1;
  bool ready_ = false;
};

}  // namespace speech_test
