#pragma once

#include <cstdint>
#include <future>
#include <string>

#include "audio/AudioEngine.h"
#include "platform/Application.h"

namespace mirovox {

// The application object: the audio engine's state and operations, and the
// settings kept in the preferences file.
class App : public platform::Application, public AudioEngine {
 public:
  App() = default;
  ~App() override;

  // Settings kept in the preferences file.
  int32_t modeTab = 0;
  int32_t tonePopupIndex = 0;
  std::string toneText;
  int32_t codanType = 0;
  int32_t codanCall = 0;
  int32_t codanOur = 0;
  int32_t necodeCall = 0;
  double codanCenterFreq = 0.0;
  int32_t necodeCalling = 0;

  void Event_Open() override;
  void Event_Close() override;
  bool _EditAboutMirovox_Action();
  bool _EditCheckForLatestVersion_Action();
  bool _EditGoToMirovoxWebsite_Action();
  void ReadPrefs();
  void WritePrefs();

  // Waits until the output stream opened at start-up has been opened (or has
  // failed to open). The opening runs beside the event loop, started once the
  // window is up, so that device probing never holds up the window; waiting
  // before it has started starts it.
  void WaitForOutputStream();

 private:
  void StartOpeningOutputStream();

  bool streamOpeningDue_ = false;
  std::future<void> streamOpening_;
  // Why ReadPrefs could not read the settings file that stands in the
  // preferences folder (an errno value), so that WritePrefs leaves it as it
  // is; 0 when it was read or was not there.
  int prefsUnreadableError_ = 0;
};

// The one application object, from its registration at start-up on.
class App& App();

// Start-up routines: the framework's start-up callback and its parts.
void _Startup();
void _InitFileTypes();
void _NewAppInstance();
void _ApplicationAddMenuHandlers();
// After the event loop: waits for calls still rendering, releases the
// module-level objects and the application object.
void _Shutdown();
// The framework's initialisation and event loop; returns the exit status.
int _Main(int& argc, char** argv);

}  // namespace mirovox
