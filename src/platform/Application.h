#pragma once

#include <exception>
#include <functional>
#include <map>
#include <string>

namespace platform {

class MenuBar;

// The application object of the framework: Open and Close events, the menu
// bar in force, handlers bound to menu items by name, and whether the
// application quits when its last window closes.
class Application {
 public:
  Application() = default;
  virtual ~Application() = default;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  virtual void Event_Open() {}
  virtual void Event_Close() {}

  void SetMenuBar(MenuBar* bar) { menuBar_ = bar; }
  MenuBar* GetMenuBar() const { return menuBar_; }

  // True: the application quits when its last window closes.
  void SetAutoQuit(bool on);
  bool AutoQuit() const { return autoQuit_; }

  // The application's short version string.
  std::string ShortVersion() const;

  // Binds a handler to the menu item of that name.
  void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);
  // Runs the handler bound to that item; false when there is none.
  bool HandleMenuItem(const std::string& itemName);

  // The quit command: closes every window (each may refuse), then ends the
  // event loop, after which the Close event runs.
  void Quit();

 private:
  MenuBar* menuBar_ = nullptr;
  bool autoQuit_ = false;
  std::map<std::string, std::function<bool()>> menuHandlers_;
};

// Registers the application object; ApplicationObject() returns it from then on.
void RegisterApplicationObject(Application* app);
Application* ApplicationObject();

struct StartupHooks {
  // Runs once inside the framework's initialisation, before the event loop
  // and before any event of the application object.
  std::function<void()> startup;
  // Runs after the Close event, before the framework goes down: the place to
  // wait for worker threads and release module-level objects.
  std::function<void()> shutdown;
};

// The framework's initialisation and event loop. Raises the application
// object's Open event, runs the event loop until the application quits,
// raises its Close event. An exception that escapes goes to
// ReportUnhandledException and the result is non-zero.
int RunApplication(int& argc, char** argv, const StartupHooks& hooks);

// Writes a line to standard error.
void ReportError(const char* text);

// Says on standard error what escaped, as the program's last word on it.
void ReportUnhandledException(std::exception_ptr error);

// The version string that ShortVersion gives; set once at start.
void SetShortVersion(const std::string& version);

}  // namespace platform
