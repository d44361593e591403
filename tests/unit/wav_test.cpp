// The WAV writer byte for byte, playback of the buffer through "temp.wav"
// and the buffer reset that ends it, the program's private temporary folder,
// and the reading of WAV files into sounds.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "platform/BinaryStream.h"
#include "platform/FolderItem.h"
#include "platform/Sound.h"
#include "signalling/ToneEncoder.h"
#include "support/AlsaCapture.h"
#include "support/FileSizeLimit.h"
#include "support/PlayCapture.h"
#include "support/Scratch.h"
#include "support/Wav.h"

namespace {

namespace fs = std::filesystem;
using mirovox::AudioEngine;
using mirovox::test::PlayCapture;
using mirovox::test::ReadBytes;

struct Engine : AudioEngine {
  Engine() { SetStartValues(); }
  std::string Bytes(std::size_t from, std::size_t count) const {
    return std::string(reinterpret_cast<const char*>(m->Data()) + from, count);
  }
  bool IsReset() const {
    return memBlockIndex == 0 && m && m->Size() == kBlockBytes && phase == 0.0 && phase1 == 0.0 && phase2 == 0.0;
  }
};

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 3) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

fs::path NewFolder(const std::string& name) {
  fs::path dir = mirovox::test::UseScratchFolders() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

fs::path TempFolderPath() {
  const char* tmp = std::getenv("TMPDIR");
  return fs::path(tmp && *tmp ? tmp : "/tmp") / ("mirovox-" + std::to_string(::geteuid()));
}

// Points TMPDIR at a folder of its own while it lives.
class TmpDir {
 public:
  explicit TmpDir(const fs::path& dir) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    fs::create_directories(dir);
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TmpDir() {
    if (old_) ::setenv("TMPDIR", old_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> old_;
};

// Playback goes to a sound device that does not exist: tests that play never
// make a sound on the machine that runs them, and see every sound through
// the player's observer.
class Playback : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!mirovox::test::AlsaCapture::PortAudioInitialised()) mirovox::test::AlsaCapture::UseNoDevice();
  }
  static void TearDownTestSuite() { platform::SoundPlayer::Instance().Close(); }
};

// The 44-byte header of a mono 16-bit 22050 Hz file.
const std::string kEmptyHeader =
    "52 49 46 46 24 00 00 00 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 01 00 "
    "22 56 00 00 44 AC 00 00 02 00 10 00 64 61 74 61 00 00 00 00";
const std::string kOneSecondHeader =
    "52 49 46 46 68 AC 00 00 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 01 00 "
    "22 56 00 00 44 AC 00 00 02 00 10 00 64 61 74 61 44 AC 00 00";

TEST(WaveFile, HeaderAndSamplesByteForByte) {
  struct Case {
    const char* name;
    std::function<void(AudioEngine&)> render;
    std::size_t fileSize;
    std::string header;
  } cases[] = {
      {"empty buffer", [](AudioEngine&) {}, 44, kEmptyHeader},
      {"one second", [](AudioEngine& e) { e.AddPortAudioTones(697.0, 1209.0, 1000.0, e.rate); }, 44144,
       kOneSecondHeader},
      {"one second in pieces",
       [](AudioEngine& e) {
         e.AddPortAudioTone(1000.0, 500.0, e.rate);
         e.AddPortAudioToneNoRamp(2150.0, 500.0, e.rate);
       },
       44144, kOneSecondHeader},
  };
  fs::path dir = NewFolder("wave-bytes");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    c.render(e);
    const std::string samples = e.Bytes(0, static_cast<std::size_t>(e.memBlockIndex) * 2);
    platform::FolderItem file(dir / "out.wav");
    e.PlayMemoryBlockToWave(&file);
    const std::string bytes = ReadBytes(file.Path());
    ASSERT_EQ(bytes.size(), c.fileSize);
    // Sample rate at 24-27, byte rate at 28-31, the sample count from the
    // index (never the block's 2,000,000 bytes), tags at 0, 8, 12 and 36.
    EXPECT_EQ(Hex(bytes.substr(0, 44)), c.header);
    EXPECT_TRUE(bytes.substr(44) == samples) << "the samples as they lay in the buffer";
    EXPECT_TRUE(e.IsReset());
  }
}

TEST(WaveFile, NumbersAreWrittenLeastSignificantByteFirst) {
  struct Case {
    const char* name;
    std::function<void(AudioEngine&, platform::BinaryStream*)> write;
    std::string bytes;
  } cases[] = {
      {"long", [](AudioEngine& e, platform::BinaryStream* s) { e.WriteLong(s, 0x12345678); }, "78 56 34 12"},
      {"negative long", [](AudioEngine& e, platform::BinaryStream* s) { e.WriteLong(s, -2); }, "FE FF FF FF"},
      {"smallest long", [](AudioEngine& e, platform::BinaryStream* s) { e.WriteLong(s, INT32_MIN); }, "00 00 00 80"},
      {"short", [](AudioEngine& e, platform::BinaryStream* s) { e.WriteShort(s, 0x1234); }, "34 12"},
      {"short of a wider value", [](AudioEngine& e, platform::BinaryStream* s) { e.WriteShort(s, 0x12345); }, "45 23"},
      {"negative short", [](AudioEngine& e, platform::BinaryStream* s) { e.WriteShort(s, -2); }, "FE FF"},
      {"byte", [](AudioEngine& e, platform::BinaryStream* s) { e.WriteByte(s, 0x1FF); }, "FF"},
      {"header of 3 stereo 8-bit samples at 8000 Hz",
       [](AudioEngine& e, platform::BinaryStream* s) { e.WriteWaveHeader(s, 8000.0, 8, 2, 3); },
       "52 49 46 46 2A 00 00 00 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 02 00 "
       "40 1F 00 00 80 3E 00 00 02 00 08 00 64 61 74 61 06 00 00 00"},
  };
  fs::path dir = NewFolder("numbers");
  for (const Case& c : cases) {
    Engine e;
    auto stream = platform::BinaryStream::CreateForWriting((dir / "n.bin").string());
    ASSERT_TRUE(stream);
    c.write(e, stream.get());
    ASSERT_TRUE(stream->Close());
    EXPECT_EQ(Hex(ReadBytes(dir / "n.bin")), c.bytes) << c.name;
  }
  // Without a stream there is nothing to write to, and nothing happens.
  Engine e;
  e.WriteWaveHeader(nullptr, 22050.0, 16, 1, 10);
}

TEST(WaveFile, FileThatCannotBeCreated) {
  fs::path dir = NewFolder("uncreatable");
  Engine e;
  e.AddPortAudioTone(1000.0, 100.0, e.rate);
  platform::FolderItem file(dir / "no such folder" / "out.wav");
  EXPECT_FALSE(e.WriteWaveFile(&file, *e.m, e.rate));
  EXPECT_FALSE(e.b);
  EXPECT_FALSE(fs::exists(file.Path()));
  // The call is dropped all the same, with a file or without one.
  e.PlayMemoryBlockToWave(&file);
  EXPECT_TRUE(e.IsReset());
  e.AddPortAudioTone(1000.0, 100.0, e.rate);
  e.PlayMemoryBlockToWave(nullptr);
  EXPECT_TRUE(e.IsReset());
}

TEST_F(Playback, PlayMemoryBlockPlaysTempWavAndResets) {
  PlayCapture played;
  Engine e;
  e.AddPortAudioTone(1000.0, 100.0, e.rate);
  e.AddPortAudioTones(941.0, 1477.0, 100.0, e.rate);
  const auto samples = mirovox::test::SamplesOf(e.m->Data(), static_cast<std::size_t>(e.memBlockIndex));
  e.PlayMemoryBlock();
  EXPECT_TRUE(e.IsReset());

  // "temp.wav" in the program's temporary folder holds the call.
  auto wav = mirovox::test::ReadWav(TempFolderPath() / "temp.wav");
  ASSERT_TRUE(wav.ok);
  EXPECT_EQ(wav.sampleRate, 22050u);
  EXPECT_EQ(wav.samples, samples);
  // And that is what was played.
  ASSERT_EQ(played.Count(), 1u);
  const auto sound = played.Sounds()[0];
  ASSERT_EQ(sound.size(), samples.size());
  for (std::size_t k = 0; k < samples.size(); ++k) ASSERT_EQ(sound[k], static_cast<float>(samples[k])) << k;

  // The next call starts from sample 0 and phase 0, and a second sound is
  // started without waiting for the first.
  e.AddPortAudioTones(941.0, 1477.0, 100.0, e.rate);
  Engine fresh;
  fresh.AddPortAudioTones(941.0, 1477.0, 100.0, fresh.rate);
  e.PlayMemoryBlock();
  ASSERT_EQ(played.Count(), 2u);
  const auto second = played.Sounds()[1];
  ASSERT_EQ(second.size(), 2205u);
  for (std::size_t k = 0; k < second.size(); ++k)
    ASSERT_EQ(second[k], static_cast<float>(fresh.m->Short(2 * k))) << k;
}

TEST_F(Playback, EmptyBufferStillPlays) {
  PlayCapture played;
  Engine e;
  e.PlayMemoryBlock();
  EXPECT_EQ(ReadBytes(TempFolderPath() / "temp.wav"), FromHex(kEmptyHeader));
  ASSERT_EQ(played.Count(), 1u);
  EXPECT_TRUE(played.Sounds()[0].empty());
  EXPECT_TRUE(e.IsReset());
}

// When "temp.wav" cannot be written, nothing is played: neither this call
// nor an older recording. The call is dropped, so the next one plays alone.
TEST_F(Playback, NoStaleAudioWhenTempWavCannotBeWritten) {
  const fs::path temp = TempFolderPath() / "temp.wav";
  Engine e;
  e.PlayMemoryBlock();  // makes sure the folder exists
  fs::remove_all(temp);
  fs::create_directories(temp / "inside");

  PlayCapture played;
  e.AddPortAudioTone(1000.0, 100.0, e.rate);
  e.PlayMemoryBlock();
  EXPECT_EQ(played.Count(), 0u);
  EXPECT_TRUE(e.IsReset());

  fs::remove_all(temp);
  e.AddPortAudioTone(1633.0, 50.0, e.rate);
  e.PlayMemoryBlock();
  ASSERT_EQ(played.Count(), 1u);
  EXPECT_EQ(played.Sounds()[0].size(), 1102u) << "only the second call's samples";
}

// A link placed at "temp.wav" is replaced, never written through: the call
// plays its own samples and the link's target stays as it was.
TEST_F(Playback, LinkAtTempWavIsReplacedNotFollowed) {
  const fs::path temp = TempFolderPath() / "temp.wav";
  const fs::path elsewhere = NewFolder("elsewhere") / "old.wav";
  Engine old;
  old.AddPortAudioTone(440.0, 300.0, old.rate);
  platform::FolderItem file(elsewhere);
  old.PlayMemoryBlockToWave(&file);
  const std::string elsewhereBefore = ReadBytes(elsewhere);

  Engine e;
  e.PlayMemoryBlock();  // makes sure the folder exists
  fs::remove_all(temp);
  fs::create_symlink(elsewhere, temp);

  PlayCapture played;
  e.AddPortAudioTone(1000.0, 100.0, e.rate);
  e.PlayMemoryBlock();
  ASSERT_EQ(played.Count(), 1u);
  EXPECT_EQ(played.Sounds()[0].size(), 2205u) << "the call's own samples, not the old recording";
  EXPECT_FALSE(fs::is_symlink(temp));
  EXPECT_EQ(ReadBytes(elsewhere), elsewhereBefore) << "the link was followed";
  EXPECT_TRUE(e.IsReset());
}

// A WAV file that cannot be written whole is not left behind to claim more
// samples than it holds: a call is then not played, and a key-tone file's
// key plays nothing. One line on standard error names the file, or the
// folder, and the reason: one line also for all sixteen key-tone files.
TEST_F(Playback, WavFileNotWrittenWholeIsRemovedAndSaid) {
  enum class Fault { None, FileTooLarge, NoFolder, TwoKeyFilesAreFolders };
  struct Case {
    const char* name;
    bool keyTones;     // the sixteen key-tone files of DTMF, else a call
    Fault fault;
    std::string said;  // "@" stands for the temporary folder
  } cases[] = {
      {"call", false, Fault::None, ""},
      {"call on a full disk", false, Fault::FileTooLarge, "Mirovox: call not written to '@/temp.wav': File too large\n"},
      {"call without its folder", false, Fault::NoFolder, "Mirovox: call not written to '@': Not a directory\n"},
      {"key tones", true, Fault::None, ""},
      {"key tones on a full disk", true, Fault::FileTooLarge,
       "Mirovox: key-tone files not written to '@': File too large\n"},
      {"key tones without their folder", true, Fault::NoFolder,
       "Mirovox: key-tone files not written to '@': Not a directory\n"},
      {"two key-tone files that are folders", true, Fault::TwoKeyFilesAreFolders,
       "Mirovox: 2 of the 16 key-tone files not written to '@': Is a directory\n"},
  };
  // Without a sound device the player says so once per process, at the first
  // sound it cannot play: here, before anything below watches standard error.
  platform::SoundPlayer::Instance().Play(std::make_shared<const std::vector<float>>(1, 0.0f), 22050);
  const fs::path base = NewFolder("whole-or-nothing");
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmpDir scope(base / std::to_string(i++));
    const fs::path folder = TempFolderPath();
    if (c.fault == Fault::NoFolder) std::ofstream(folder) << "not a folder";
    if (c.fault == Fault::TwoKeyFilesAreFolders) {
      for (const char* name : {"Tone_3.wav", "Tone_7.wav"}) fs::create_directories(folder / name / "inside");
    }

    PlayCapture played;
    Engine e;
    int32_t system = 0;  // DTMF: each key-tone file is 4,630 bytes
    mirovox::signalling::ToneEncoder encoder(e, [&system] { return system; });
    std::string printed;
    {
      mirovox::test::StderrCapture capture;
      std::optional<mirovox::test::FileSizeLimit> full;
      if (c.fault == Fault::FileTooLarge) full.emplace(4096);
      if (c.keyTones) {
        encoder.GenerateToneWaveFiles();
      } else {
        e.AddPortAudioTone(1000.0, 1000.0, e.rate);  // 44,144 bytes
        e.PlayMemoryBlock();
      }
      printed = capture.Text();
    }
    std::string said = c.said;
    if (const auto at = said.find('@'); at != std::string::npos) said.replace(at, 1, folder.string());
    EXPECT_EQ(printed, said);
    EXPECT_TRUE(e.IsReset());

    // Whatever WAV file is left holds as many bytes as its header says.
    int whole = 0;
    if (fs::is_directory(folder)) {
      for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string bytes = ReadBytes(entry.path());
        SCOPED_TRACE(entry.path().filename().string() + " of " + std::to_string(bytes.size()) + " bytes");
        ASSERT_GE(bytes.size(), 44u);
        const auto le32 = [&bytes](std::size_t at) {
          uint32_t v = 0;
          for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
          return v;
        };
        EXPECT_EQ(le32(4) + 8, bytes.size());
        EXPECT_EQ(le32(40) + 44, bytes.size());
        ++whole;
      }
    }
    if (c.keyTones) {
      EXPECT_EQ(played.Count(), 0u);
      // A key counts only when its file was written whole, in the system
      // chosen now.
      int written = 0;
      for (int32_t key = 0; key < 16; ++key) {
        const bool expected =
            c.fault == Fault::None || (c.fault == Fault::TwoKeyFilesAreFolders && key != 3 && key != 7);
        EXPECT_EQ(encoder.KeyToneFileIsCurrent(key), expected) << "key " << key;
        written += expected ? 1 : 0;
      }
      EXPECT_EQ(whole, written);
      system = 11;  // ZVEI1
      for (int32_t key = 0; key < 16; ++key) EXPECT_FALSE(encoder.KeyToneFileIsCurrent(key)) << "key " << key;
    } else {
      EXPECT_EQ(whole, c.fault == Fault::None ? 1 : 0);
      EXPECT_EQ(played.Count(), c.fault == Fault::None ? 1u : 0u);
    }
  }
}

// Two writers of one file name, as two copies of the program sharing the
// temporary folder are: the second one's whole file takes the name while the
// first one is still writing, and the first one's write then fails. The
// failure removes the first writer's own file only; the second one's stays.
TEST(BinaryFile, FailedWriteRemovesOnlyItsOwnFile) {
  const fs::path path = NewFolder("two-writers") / "temp.wav";
  auto first = platform::BinaryStream::CreateForWriting(path.string());
  ASSERT_TRUE(first);
  auto second = platform::BinaryStream::CreateForWriting(path.string());
  ASSERT_TRUE(second);
  const std::string whole(100, 'b');
  second->Write(whole);
  ASSERT_TRUE(second->Close());
  {
    mirovox::test::FileSizeLimit small(300);
    first->Write(std::string(1000, 'a'));
    EXPECT_FALSE(first->Close());
  }
  EXPECT_EQ(first->Error(), EFBIG) << "the failure is still reported";
  EXPECT_EQ(ReadBytes(path), whole);
}

TEST(TemporaryFolder, IsPrivateToTheUser) {
  const fs::path base = NewFolder("tmpdir-cases");
  const std::string name = "mirovox-" + std::to_string(::geteuid());
  struct Case {
    const char* name;
    std::function<void(const fs::path& dir)> prepare;  // dir: where the folder goes
    bool usable;
    bool needsSuperuser = false;  // only the superuser can give a folder away
  } cases[] = {
      {"created anew", [](const fs::path&) {}, true},
      {"existing and open to others, narrowed",
       [](const fs::path& dir) {
         fs::create_directory(dir);
         ::chmod(dir.c_str(), 0777);
       },
       true},
      {"a link to a folder",
       [&](const fs::path& dir) {
         fs::path target = dir.parent_path() / "target";
         fs::create_directory(target);
         ::chmod(target.c_str(), 0700);
         fs::create_directory_symlink(target, dir);
       },
       false},
      {"a file", [](const fs::path& dir) { std::ofstream(dir) << "x"; }, false},
      {"someone else's folder",
       [](const fs::path& dir) {
         fs::create_directory(dir);
         ::chmod(dir.c_str(), 0700);
         if (::chown(dir.c_str(), 65534, 65534) != 0) FAIL() << "cannot give the folder away";
       },
       false, true},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsSuperuser && ::geteuid() != 0) continue;
    const fs::path tmp = base / std::to_string(i++);
    TmpDir scope(tmp);
    const fs::path dir = tmp / name;
    c.prepare(dir);
    auto folder = platform::SpecialFolder::Temporary();
    if (!c.usable) {
      EXPECT_FALSE(folder);
      // With no folder to write to, a call is not played and is dropped.
      if (!mirovox::test::AlsaCapture::PortAudioInitialised()) mirovox::test::AlsaCapture::UseNoDevice();
      PlayCapture played;
      Engine e;
      e.AddPortAudioTone(1000.0, 100.0, e.rate);
      e.PlayMemoryBlock();
      EXPECT_EQ(played.Count(), 0u);
      EXPECT_TRUE(e.IsReset());
      EXPECT_FALSE(fs::exists(tmp / "target" / "temp.wav"));
      continue;
    }
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->Path(), dir);
    struct stat st {};
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
  }
  platform::SoundPlayer::Instance().Close();
}

// A small WAV file built chunk by chunk.
std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
std::string Chunk(const std::string& id, const std::string& body, std::optional<uint32_t> size = std::nullopt) {
  std::string c = id + Le(size.value_or(static_cast<uint32_t>(body.size())), 4) + body;
  if (body.size() % 2 == 1) c += '\0';
  return c;
}
std::string Fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t size = 16) {
  std::string body = Le(format, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * channels * bits / 8, 4) +
                     Le(channels * bits / 8, 2) + Le(bits, 2);
  body.resize(size, '\0');
  return Chunk("fmt ", body);
}
std::string Riff(const std::string& chunks) { return "RIFF" + Le(static_cast<uint32_t>(chunks.size() + 4), 4) + "WAVE" + chunks; }
const std::string kThreeSamples = Le(1000, 2) + Le(static_cast<uint16_t>(-32767), 2) + Le(32767, 2);

TEST(SoundFromWav, ReadsPcm16AndRejectsAnythingElse) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
  } cases[] = {
      {"mono 16-bit", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", kThreeSamples)), true},
      {"an odd chunk before the data", Riff(Fmt(1, 1, 22050, 16) + Chunk("LIST", "abc") + Chunk("data", kThreeSamples)), true},
      {"a longer format chunk", Riff(Fmt(1, 1, 22050, 16, 18) + Chunk("data", kThreeSamples)), true},
      {"no samples", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", "")), true},
      {"nothing", "", false},
      {"only RIFF", "RIFF", false},
      {"no chunks", Riff(""), false},
      {"not RIFF", "RIFX" + Riff(Fmt(1, 1, 22050, 16) + Chunk("data", kThreeSamples)).substr(4), false},
      {"not WAVE", "RIFF" + Le(40, 4) + "AVI " + Fmt(1, 1, 22050, 16) + Chunk("data", kThreeSamples), false},
      {"no format chunk", Riff(Chunk("data", kThreeSamples)), false},
      {"data before format", Riff(Chunk("data", kThreeSamples) + Fmt(1, 1, 22050, 16)), false},
      {"no data chunk", Riff(Fmt(1, 1, 22050, 16)), false},
      {"format chunk too short", Riff(Fmt(1, 1, 22050, 16, 14) + Chunk("data", kThreeSamples)), false},
      {"format chunk cut off", Riff(Fmt(1, 1, 22050, 16)).substr(0, 30), false},
      {"float samples", Riff(Fmt(3, 1, 22050, 32) + Chunk("data", kThreeSamples + kThreeSamples)), false},
      {"8-bit samples", Riff(Fmt(1, 1, 22050, 8) + Chunk("data", kThreeSamples)), false},
      {"24-bit samples", Riff(Fmt(1, 1, 22050, 24) + Chunk("data", kThreeSamples)), false},
      {"no channels", Riff(Fmt(1, 0, 22050, 16) + Chunk("data", kThreeSamples)), false},
      {"rate 0", Riff(Fmt(1, 1, 0, 16) + Chunk("data", kThreeSamples)), false},
      {"data size past the end", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", kThreeSamples, 44100)), false},
      {"data size at the limit", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", kThreeSamples, 0xFFFFFFFFu)), false},
      {"huge chunk before format", Riff(Chunk("junk", "ab", 0xFFFFFFFFu) + Fmt(1, 1, 22050, 16) + Chunk("data", kThreeSamples)), false},
      {"chunk header cut off", Riff(Fmt(1, 1, 22050, 16)) + "dat", false},
  };
  for (const Case& c : cases) {
    auto sound = platform::Sound::FromWavBytes(c.bytes);
    EXPECT_EQ(static_cast<bool>(sound), c.ok) << c.name;
  }
  auto sound = platform::Sound::FromWavBytes(cases[1].bytes);
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->SampleRate(), 22050);
  EXPECT_EQ(sound->Samples(), (std::vector<float>{1000.0f / 32768.0f, -32767.0f / 32768.0f, 32767.0f / 32768.0f}));
}

TEST(SoundFromWav, EveryCutOfAFileAndGarbageAreRejected) {
  // A file the program wrote, cut at every length short of the whole.
  fs::path dir = NewFolder("cuts");
  Engine e;
  e.AddPortAudioTone(1000.0, 5.0, e.rate);
  platform::FolderItem file(dir / "cut.wav");
  e.PlayMemoryBlockToWave(&file);
  const std::string whole = ReadBytes(file.Path());
  ASSERT_EQ(whole.size(), 44u + 2u * 110u);
  ASSERT_TRUE(platform::Sound::FromWavBytes(whole));
  for (std::size_t n = 0; n < whole.size(); ++n) {
    // A copy of exactly n bytes, so a read past the end is a read past the
    // allocation (which the address sanitizer build catches).
    std::string cut(whole.data(), n);
    cut.shrink_to_fit();
    EXPECT_FALSE(platform::Sound::FromWavBytes(cut)) << n << " bytes";
  }
  // Random bytes, also behind a valid RIFF/WAVE start.
  std::mt19937 random(12345);
  for (int i = 0; i < 500; ++i) {
    std::string junk(random() % 200, '\0');
    for (char& ch : junk) ch = static_cast<char>(random());
    if (i % 2) junk = "RIFF" + Le(static_cast<uint32_t>(random()), 4) + "WAVE" + junk;
    platform::Sound::FromWavBytes(junk);  // must return, whatever it decides
  }
  EXPECT_FALSE(platform::Sound::FromFile((dir / "missing.wav").string()));
}

}  // namespace
