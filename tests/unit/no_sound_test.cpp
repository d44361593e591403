// Whole runs of the program on machines where the program's own sound
// output fails. Where the default output cannot be opened, the keys, the
// NECODE call and the CODAN call (played from its own thread) are written and
// handed to the player as ever, and standard error says once, with
// PortAudio's reason, that none of it can be heard. Where the device refuses
// the program's rate but plays at its own, everything is heard and nothing
// is said.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <portaudio.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/App.h"
#include "app/Window1.h"
#include "platform/Controls.h"
#include "platform/FolderItem.h"
#include "platform/MenuBar.h"
#include "signalling/CodanThread.h"
#include "support/AlsaCapture.h"
#include "support/PlayCapture.h"
#include "support/ProgramRun.h"
#include "support/ToneDetect.h"
#include "support/Wav.h"

// A sound device that takes no stream at 22050 Hz, as a sound card's own
// device running at a fixed rate: while this is set, every stream opened at
// that rate is refused as PortAudio refuses it there. These definitions take
// the place of PortAudio's own in this test program and hand every other
// opening on to them.
namespace {
std::atomic<bool> g_refuseProgramRate{false};
}  // namespace

extern "C" PaError Pa_OpenStream(PaStream** stream, const PaStreamParameters* input,
                                 const PaStreamParameters* output, double sampleRate,
                                 unsigned long framesPerBuffer, PaStreamFlags flags,
                                 PaStreamCallback* callback, void* userData) {
  static const auto real = reinterpret_cast<decltype(&Pa_OpenStream)>(::dlsym(RTLD_NEXT, "Pa_OpenStream"));
  if (g_refuseProgramRate && sampleRate == 22050.0) return paInvalidSampleRate;
  return real(stream, input, output, sampleRate, framesPerBuffer, flags, callback, userData);
}

extern "C" PaError Pa_OpenDefaultStream(PaStream** stream, int inputChannels, int outputChannels,
                                        PaSampleFormat sampleFormat, double sampleRate,
                                        unsigned long framesPerBuffer, PaStreamCallback* callback,
                                        void* userData) {
  static const auto real =
      reinterpret_cast<decltype(&Pa_OpenDefaultStream)>(::dlsym(RTLD_NEXT, "Pa_OpenDefaultStream"));
  if (g_refuseProgramRate && sampleRate == 22050.0) return paInvalidSampleRate;
  return real(stream, inputChannels, outputChannels, sampleFormat, sampleRate, framesPerBuffer, callback, userData);
}

namespace {

namespace fs = std::filesystem;
using mirovox::test::AlsaCapture;
using namespace std::chrono_literals;

class mirovox::Window1* W() { return mirovox::Window1(); }

TEST(NoSoundOutput, OneLineSaysSoAndCallsAreStillWritten) {
  if (fs::exists("/proc/asound/card7")) GTEST_SKIP() << "this machine has a sound card 7";
  ASSERT_FALSE(AlsaCapture::PortAudioInitialised());
  AlsaCapture::UseMissingCard();
  mirovox::test::PlayCapture played;
  mirovox::test::WavFile necodeFile;
  std::size_t necodePlayed = 0;
  std::string printed;
  const int status = mirovox::test::RunProgramCapturingStderr(
      [&] {
        // Keys pressed while the output stream may still be opening, and after.
        W()->BevelButton1(1)->click();
        W()->BevelButton1(5)->click();
        mirovox::App().WaitForOutputStream();
        W()->BevelButton1(9)->click();
        W()->BevelButton1(0)->click();
        W()->TextFieldNecode()->SetText("1234");
        W()->TextFieldNecodeCallingID()->SetText("56");
        W()->PushButton2()->click();
        necodeFile = mirovox::test::ReadWav(platform::SpecialFolder::Temporary()->Path() / "temp.wav");
        necodePlayed = played.Count() == 5 ? played.Sounds().back().size() : 0;
        W()->PushButton1()->click();
        mirovox::signalling::CodanThread::WaitForAll();
        W()->FileQuit()->Action()->trigger();
      },
      printed);

  EXPECT_EQ(status, 0);
  EXPECT_EQ(played.Count(), 6u) << "four keys, a NECODE call and a CODAN call reached the player";
  ASSERT_TRUE(necodeFile.ok) << "the NECODE call was written as temp.wav";
  EXPECT_EQ(necodeFile.sampleRate, 22050u);
  EXPECT_GT(necodePlayed, 0u);
  EXPECT_EQ(necodeFile.samples.size(), necodePlayed) << "the file holds the call that was played";
  EXPECT_EQ(printed, "Mirovox: no sound output: Device unavailable\n");
}

// The default output runs at 48000 Hz and refuses 22050 Hz. The output
// stream opened at start fails on it, without a word; the player plays each
// sound at the device's own rate, so the key is heard, and nothing may say
// that there is no sound.
TEST(NoSoundOutput, DeviceThatRefusesTheProgramsRateIsHeardAndNothingIsSaid) {
  ASSERT_FALSE(AlsaCapture::PortAudioInitialised());
  AlsaCapture::UseCaptureDevice(48000);
  g_refuseProgramRate = true;
  mirovox::test::WavFile heard;
  std::string printed;
  const int status = mirovox::test::RunProgramCapturingStderr(
      [&] {
        mirovox::App().WaitForOutputStream();
        W()->PopupMenuToneMode()->SetListIndex(0);  // DTMF: key 5 is 770 and 1336 Hz for 100 ms
        W()->BevelButton1(5)->click();
        if (AlsaCapture::WaitForFiles(1, 10s) && AlsaCapture::WaitForSamples(AlsaCapture::Files()[0], 4000, 10s)) {
          heard = AlsaCapture::Read(AlsaCapture::Files()[0]);
        }
        W()->FileQuit()->Action()->trigger();
      },
      printed);
  g_refuseProgramRate = false;

  EXPECT_EQ(status, 0);
  EXPECT_EQ(printed, "");
  ASSERT_TRUE(heard.ok) << "nothing reached the device";
  EXPECT_EQ(AlsaCapture::Files().size(), 1u) << "only the player's stream opened on the device";
  ASSERT_EQ(heard.sampleRate, 48000u);
  const auto spans = mirovox::test::SoundSpans(heard.samples, 200);
  ASSERT_EQ(spans.size(), 1u) << "one key, heard once";
  EXPECT_NEAR(static_cast<double>(spans[0].size()), 4800.0, 100.0) << "100 ms at the device's rate";
  const auto tones = mirovox::test::EstimateTones(heard.samples, mirovox::test::Steady(spans[0], 200),
                                                  {{650.0, 1000.0}, {1150.0, 1700.0}}, heard.sampleRate);
  ASSERT_EQ(tones.frequencies.size(), 2u);
  EXPECT_NEAR(tones.frequencies[0], 770.0, 1.0);
  EXPECT_NEAR(tones.frequencies[1], 1336.0, 1.0);
  EXPECT_LT(tones.residual, 0.01);
}

}  // namespace
