/*
 * Loads 16-bit PCM WAV data as mono float samples and plays any number of such sounds at once
 * through one shared output stream. FromFile reads the whole file, and FromWavBytes walks its RIFF
 * chunks, takes the format fields and turns the data chunk into floats, averaging the channels
 * into one. Sound::Play hands the shared samples and rate to the SoundPlayer singleton, which
 * opens the stream on first use, queues a Voice per play and starts the stream when it is not
 * running. On the audio thread Mix sums every voice, drops finished ones and ends the stream once
 * none are left. controlMutex_ is always taken before voicesMutex_, and voicesMutex_ is shared
 * with the audio thread.
 */
#include "platform/Sound.h"

#include <portaudio.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/BinaryStream.h"
#include "platform/PortAudioRuntime.h"

namespace platform {

namespace {

// Reads little-endian whatever the machine's byte order; the caller keeps at + 3 inside the
// string. Bytes 44 AC 00 00 give 44100.
uint32_t Le32(const std::string& b, std::size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
uint16_t Le16(const std::string& b, std::size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

}  // namespace

std::shared_ptr<Sound> Sound::FromFile(const std::string& path) {
  auto stream = BinaryStream::OpenForReading(path);
  if (!stream) return nullptr;
  return FromWavBytes(stream->Read(stream->Length()));
}

std::shared_ptr<Sound> Sound::FromWavBytes(const std::string& b) {
  // The RIFF header is 12 bytes: "RIFF", a size that is not used, and "WAVE"; the first chunk
  // follows at offset 12.
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return nullptr;
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  bool haveFormat = false;
  std::size_t at = 12;
  // Each chunk header is 8 bytes: a 4-byte id and a little-endian size. When no data chunk is
  // found before fewer than 8 bytes remain, the loop ends and the file is refused.
  while (at + 8 <= b.size()) {
    std::string id = b.substr(at, 4);
    // Held as 64 bits so body + size cannot wrap even where std::size_t is 32 bits.
    uint64_t size = Le32(b, at + 4);
    std::size_t body = at + 8;
    if (id == "fmt ") {
      // The fields used lie in the first 16 bytes: format at 0, channels at 2, rate at 4, bits per
      // sample at 14. A later fmt chunk overwrites an earlier one.
      if (size < 16 || body + 16 > b.size()) return nullptr;
      format = Le16(b, body);
      channels = Le16(b, body + 2);
      rate = Le32(b, body + 4);
      bits = Le16(b, body + 14);
      haveFormat = true;
    } else if (id == "data") {
      // Only uncompressed 16-bit PCM with a rate of 1 to 1000000 is taken, and a data chunk before
      // any fmt chunk refuses the file.
      if (!haveFormat || format != 1 || bits != 16 || channels == 0 || rate == 0 || rate > 1000000) return nullptr;
      // A data size past the end of the file (a cut file) is a broken file.
      if (body + size > b.size()) return nullptr;
      // Bytes after the last whole frame are dropped: 10 bytes of stereo give 2 frames.
      std::size_t frames = static_cast<std::size_t>(size) / (2u * channels);
      auto samples = std::make_shared<std::vector<float>>(frames);
      const auto* bytes = reinterpret_cast<const uint8_t*>(b.data() + body);
      float* out = samples->data();
      if (channels == 1 && std::endian::native == std::endian::little) {
        // The file's little-endian samples are the machine's own: read them
        // as they lie, in a loop the compiler can vectorise.
        for (std::size_t f = 0; f < frames; ++f) {
          int16_t v;
          // memcpy reads from any offset, since body need not be even.
          std::memcpy(&v, bytes + 2 * f, sizeof v);
          // -32768 becomes -1.0 and 32767 becomes about 0.99997.
          out[f] = static_cast<float>(v) * (1.0f / 32768.0f);
        }
      } else {
        // The channel count is folded into the scale, so the sum becomes the average. For stereo,
        // 32767 and 32767 give 65534 / 65536. An int sum cannot overflow: 65535 channels × 32768
        // stays below INT_MAX.
        const float scale = 1.0f / (32768.0f * static_cast<float>(channels));
        for (std::size_t f = 0; f < frames; ++f) {
          int sum = 0;
          for (unsigned c = 0; c < channels; ++c) sum += static_cast<int16_t>(Le16(b, body + (f * channels + c) * 2));
          out[f] = static_cast<float>(sum) * scale;
        }
      }
      // The constructor is private, so the object is made here with new rather than make_shared.
      std::shared_ptr<Sound> sound(new Sound);
      sound->sampleRate_ = static_cast<int32_t>(rate);
      sound->samples_ = std::move(samples);
      return sound;
    }
    // Chunks are padded to even length: a 5-byte chunk whose body starts at 20 is followed by the
    // next at 26.
    at = body + size + (size & 1);
    // A sum that wrapped past the range of std::size_t lands below body and refuses the file.
    if (at < body) return nullptr;
  }
  return nullptr;
}

// The player keeps its own reference to the samples, so this Sound may be freed while it plays.
void Sound::Play() { SoundPlayer::Instance().Play(samples_, sampleRate_); }

SoundPlayer& SoundPlayer::Instance() {
  static SoundPlayer player;
  return player;
}

SoundPlayer::~SoundPlayer() { Close(); }

bool SoundPlayer::IsOpen() const {
  std::lock_guard<std::mutex> lock(voicesMutex_);
  return stream_ != nullptr;
}

// True only when no voice is queued and the stream is not marked running.
bool SoundPlayer::Idle() const {
  std::lock_guard<std::mutex> lock(voicesMutex_);
  return voices_.empty() && !running_;
}

// Does nothing further when already open. The runtime reference, once taken, is kept across a
// failed device open so a retry does not take a second one; Close gives it back.
bool SoundPlayer::Open(int* error) {
  auto fail = [error](int reason) {
    if (error) *error = reason;
    return false;
  };
  std::lock_guard<std::mutex> control(controlMutex_);
  if (stream_) return true;
  if (!runtimeHeld_) {
    const int err = PortAudioRuntime::Acquire();
    if (err != paNoError) return fail(err);
    runtimeHeld_ = true;
  }
  PortAudioRuntime::CallLock paLock(PortAudioRuntime::CallMutex());
  PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  // What PortAudio says when a stream is opened on a default device that is
  // not there.
  if (device == paNoDevice) return fail(paDeviceUnavailable);
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  if (!info) return fail(paInvalidDevice);
  PaStreamParameters out{};
  out.device = device;
  out.channelCount = 1;
  out.sampleFormat = paFloat32;
  out.suggestedLatency = info->defaultLowOutputLatency;
  PaStream* stream = nullptr;
  double rate = kStreamRate;
  PaError err = Pa_OpenStream(&stream, nullptr, &out, rate, paFramesPerBufferUnspecified, paNoFlag,
                              reinterpret_cast<PaStreamCallback*>(&SoundPlayer::Callback), this);
  if (err != paNoError && info->defaultSampleRate > 0) {
    // A device that cannot run at the program's rate plays at its own;
    // each sound is then stepped through at the ratio of the two rates.
    rate = info->defaultSampleRate;
    err = Pa_OpenStream(&stream, nullptr, &out, rate, paFramesPerBufferUnspecified, paNoFlag,
                        reinterpret_cast<PaStreamCallback*>(&SoundPlayer::Callback), this);
  }
  if (err != paNoError) return fail(err);
  // stream_ is published under voicesMutex_ because IsOpen, Idle and Play read it under that lock.
  std::lock_guard<std::mutex> lock(voicesMutex_);
  stream_ = stream;
  streamRate_ = rate;
  running_ = false;
  return true;
}

void SoundPlayer::Close() {
  std::lock_guard<std::mutex> control(controlMutex_);
  PaStream* stream = nullptr;
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    stream = stream_;
    stream_ = nullptr;
    running_ = false;
    // Voices are cleared and the mutex released before the stream is aborted, since Mix takes
    // voicesMutex_ on the audio thread.
    voices_.clear();
  }
  PortAudioRuntime::CallLock paLock(PortAudioRuntime::CallMutex());
  if (stream) {
    Pa_AbortStream(stream);
    Pa_CloseStream(stream);
  }
  if (runtimeHeld_) {
    runtimeHeld_ = false;
    PortAudioRuntime::Release();
  }
}

void SoundPlayer::SetPlayObserver(PlayObserver observer) {
  std::lock_guard<std::mutex> lock(voicesMutex_);
  observer_ = std::move(observer);
}

void SoundPlayer::SetFirstSampleHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(voicesMutex_);
  firstSampleHook_ = std::move(hook);
}

void SoundPlayer::Play(std::shared_ptr<const std::vector<float>> samples, int32_t sampleRate) {
  if (!samples || sampleRate <= 0) return;
  PlayObserver observer;
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    observer = observer_;
  }
  // Called outside voicesMutex_, and before the empty check and Open, so it sees every valid play,
  // even with no device.
  if (observer) observer(*samples, sampleRate);
  if (samples->empty()) return;
  int error = 0;
  if (!Open(&error)) {
    // This sound cannot be heard: the user is told, once in the run.
    PortAudioRuntime::ReportNoOutput(error);
    return;
  }

  std::lock_guard<std::mutex> control(controlMutex_);
  bool start = false;
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    if (!stream_) return;
    // The step is the ratio of rates: a 11025 Hz sound on a 22050 Hz stream steps 0.5, using each
    // sample for two output frames.
    voices_.push_back(Voice{std::move(samples), 0.0, sampleRate / streamRate_, false});
    // Only the first play after the stream went idle starts it; later plays just join the list Mix
    // reads.
    start = !running_;
    running_ = true;
  }
  if (start) {
    // The stream stops by itself once nothing is left to play; it stays
    // open, so starting it again costs no device open.
    PortAudioRuntime::CallLock paLock(PortAudioRuntime::CallMutex());
    // A stream that ended by returning paComplete is inactive but not stopped; stopping it first
    // lets Pa_StartStream run it again.
    Pa_StopStream(static_cast<PaStream*>(stream_));
    const PaError err = Pa_StartStream(static_cast<PaStream*>(stream_));
    if (err != paNoError) {
      {
        std::lock_guard<std::mutex> lock(voicesMutex_);
        voices_.clear();
        running_ = false;
      }
      PortAudioRuntime::ReportNoOutput(err);
    }
  }
}

// PortAudio's user data is the player itself, passed to Open's Pa_OpenStream.
int SoundPlayer::Callback(const void*, void* output, unsigned long frames, const void*, unsigned long, void* self) {
  return static_cast<SoundPlayer*>(self)->Mix(static_cast<float*>(output), frames);
}

int SoundPlayer::Mix(float* out, unsigned long frames) {
  std::fill(out, out + frames, 0.0f);
  std::lock_guard<std::mutex> lock(voicesMutex_);
  for (Voice& v : voices_) {
    const std::vector<float>& s = *v.samples;
    if (!v.started) {
      v.started = true;
      if (firstSampleHook_) firstSampleHook_();
    }
    for (unsigned long i = 0; i < frames; ++i) {
      std::size_t k = static_cast<std::size_t>(v.position);
      if (k >= s.size()) break;
      float value = s[k];
      // At step 1.0 the position stays whole, so no blend is needed; the last sample has no
      // neighbour and is used as is. Position 2.5 between 0.2 and 0.6 gives 0.4.
      if (v.step != 1.0 && k + 1 < s.size()) {
        float frac = static_cast<float>(v.position - static_cast<double>(k));
        value += (s[k + 1] - value) * frac;
      }
      out[i] += value;
      v.position += v.step;
    }
  }
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [](const Voice& v) { return static_cast<std::size_t>(v.position) >= v.samples->size(); }),
                voices_.end());
  // Clamped after summing, so overlapping sounds stay within -1..1.
  for (unsigned long i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  // Clearing running_ with paComplete makes the next Play restart the stream.
  if (voices_.empty()) {
    running_ = false;
    return paComplete;
  }
  return paContinue;
}

}  // namespace platform
