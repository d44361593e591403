#include "app/App.h"

#include <QTimer>
#include <memory>

#include "Version.h"
#include "app/MenuBar1.h"
#include "app/Window1.h"
#include "signalling/CodanThread.h"

namespace mirovox {

namespace {
std::unique_ptr<class App> g_app;
}

class App& App() {
  if (!g_app) throw std::logic_error("the application object does not exist");
  return *g_app;
}

App::~App() { WaitForOutputStream(); }

void App::StartOpeningOutputStream() {
  if (!streamOpeningDue_ || streamOpening_.valid()) return;
  streamOpening_ = std::async(std::launch::async, [this] { OpenPortAudio(); });
}

void App::WaitForOutputStream() {
  StartOpeningOutputStream();
  if (streamOpening_.valid()) streamOpening_.wait();
}

void App::Event_Open() {
  SetStartValues();
  ReadPrefs();
  Window1()->Show();
  // PortAudio probes every sound system of the machine while it opens the
  // stream, which takes a while and loads libraries: the opening runs beside
  // the event loop, started once the window is up.
  streamOpeningDue_ = true;
  QTimer::singleShot(0, [this] { StartOpeningOutputStream(); });
  mirovox::App().SetAutoQuit(true);
}

void App::Event_Close() {
  WritePrefs();
  WaitForOutputStream();
  ClosePortAudio();
}

void _InitFileTypes() {}

void _NewAppInstance() {
  g_app = std::make_unique<class App>();
  g_app->SetMenuBar(MenuBar1());
  platform::RegisterApplicationObject(g_app.get());
}

void _ApplicationAddMenuHandlers() {
  struct Binding {
    const char* item;
    bool (App::*handler)();
  };
  static const Binding bindings[] = {
      {"EditAboutMirovox", &App::_EditAboutMirovox_Action},
      {"EditCheckForLatestVersion", &App::_EditCheckForLatestVersion_Action},
      {"EditGoToMirovoxWebsite", &App::_EditGoToMirovoxWebsite_Action},
  };
  for (const Binding& b : bindings) {
    class App* app = &App();
    auto handler = b.handler;
    app->AddMenuHandler(b.item, [app, handler] { return (app->*handler)(); });
  }
}

void _Startup() {
  platform::SetShortVersion(kShortVersion);
  _InitFileTypes();
  _NewAppInstance();
  _ApplicationAddMenuHandlers();
}

void _Shutdown() {
  // Calls still rendering finish before the window they belong to goes.
  signalling::CodanThread::WaitForAll();
  ReleaseWindow1();
  ReleaseMenuBar1();
  if (g_app) g_app->WaitForOutputStream();
  platform::RegisterApplicationObject(nullptr);
  g_app.reset();
}

int _Main(int& argc, char** argv) {
  platform::StartupHooks hooks;
  hooks.startup = _Startup;
  hooks.shutdown = _Shutdown;
  return platform::RunApplication(argc, argv, hooks);
}

}  // namespace mirovox
