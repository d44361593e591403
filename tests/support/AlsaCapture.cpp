#include "support/AlsaCapture.h"

#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/Scratch.h"

namespace mirovox::test {

namespace fs = std::filesystem;

namespace {

fs::path ConfigFolder() {
  fs::path dir = UseScratchFolders() / "alsa";
  fs::create_directories(dir);
  return dir;
}

fs::path CaptureFolder() { return ConfigFolder() / "capture"; }

void WriteConfig(const fs::path& file, const std::string& text) {
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
  }
  // The file is in place before ALSA is pointed at it.
  ::setenv("ALSA_CONFIG_PATH", file.c_str(), 1);
}

// A file name of the capture series: "capture.wav" or "capture.wav.NNNN".
bool IsCaptureName(const std::string& name) {
  if (name == "capture.wav") return true;
  const std::string prefix = "capture.wav.";
  if (name.size() != prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

fs::path AlsaCapture::UseCaptureDevice(unsigned rate) {
  fs::path capture = CaptureFolder();
  // Files of an earlier use in this process would be taken for new ones.
  fs::remove_all(capture);
  fs::create_directories(capture);
  // plug converts to the slave's format, rate and channels; file writes what
  // passes through as a WAV file (truncate false: a new numbered file for
  // each stream rather than overwriting); null discards it.
  std::string config =
      "pcm.!default {\n"
      "  type plug\n"
      "  slave {\n"
      "    pcm {\n"
      "      type file\n"
      "      slave.pcm { type null }\n"
      "      file \"" + (capture / "capture.wav").string() + "\"\n"
      "      format \"wav\"\n"
      "      truncate false\n"
      "    }\n"
      "    format S16_LE\n"
      "    rate " + std::to_string(rate) + "\n"
      "    channels 1\n"
      "  }\n"
      "}\n";
  WriteConfig(ConfigFolder() / "capture.conf", config);
  return capture;
}

void AlsaCapture::UseNoDevice() {
  // PortAudio cannot take a configuration without a single device (it
  // asserts), so this one declares a default device on a sound card that
  // does not exist: listed, and unavailable like a missing card.
  WriteConfig(ConfigFolder() / "none.conf",
              "pcm.!default {\n"
              "  type hw\n"
              "  card \"MirovoxNoSuchCard\"\n"
              "}\n");
}

void AlsaCapture::UseMissingCard() {
  WriteConfig(ConfigFolder() / "card7.conf",
              "pcm.!default {\n"
              "  type hw\n"
              "  card 7\n"
              "}\n");
}

bool AlsaCapture::PortAudioInitialised() { return Pa_GetHostApiCount() >= 0; }

std::vector<fs::path> AlsaCapture::Files() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(CaptureFolder(), ec)) {
    if (IsCaptureName(entry.path().filename().string())) files.push_back(entry.path());
  }
  // "capture.wav" sorts before "capture.wav.0001", and the numbers are
  // zero-padded, so the name order is the order of opening.
  std::sort(files.begin(), files.end());
  return files;
}

WavFile AlsaCapture::Read(const fs::path& file) { return ReadWav(file); }

bool AlsaCapture::WaitForFiles(std::size_t count, std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (Files().size() < count) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool AlsaCapture::WaitForSamples(const fs::path& file, std::size_t samples, std::chrono::milliseconds timeout,
                                 std::chrono::milliseconds quiet) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + timeout;
  std::uintmax_t last = 0;
  auto lastChange = Clock::now();
  for (;;) {
    std::error_code ec;
    std::uintmax_t size = fs::file_size(file, ec);
    if (ec) size = 0;
    const auto now = Clock::now();
    if (size != last) {
      last = size;
      lastChange = now;
    } else if (size >= 44 + 2 * samples && now - lastChange >= quiet) {
      return true;
    }
    if (now >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

StderrCapture::StderrCapture() {
  static int serial = 0;
  file_ = ConfigFolder() / ("stderr-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".txt");
  std::fflush(stderr);
  int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + file_.string());
  saved_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
  ::dup2(fd, 2);
  ::close(fd);
}

StderrCapture::~StderrCapture() {
  std::fflush(stderr);
  if (saved_ >= 0) {
    ::dup2(saved_, 2);
    ::close(saved_);
  }
}

std::string StderrCapture::Text() const {
  std::fflush(stderr);
  std::ifstream in(file_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace mirovox::test
