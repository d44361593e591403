// A whole run of the program on a machine whose default sound output cannot
// be opened: the keys, the NECODE call and the CODAN call (played from its
// own thread) are written and handed to the player as ever, and standard
// error says once, with PortAudio's reason, that none of it can be heard.
#include <gtest/gtest.h>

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
#include "support/Wav.h"

namespace {

namespace fs = std::filesystem;
using mirovox::test::AlsaCapture;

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

}  // namespace
