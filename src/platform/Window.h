#pragma once

#include <QMainWindow>

namespace platform {

class MenuBar;

// A document window of the framework. Its subclass builds its controls
// (Layout, then CreateControls) and then gets its Open event; before it
// closes it gets CancelClose, whose true answer keeps it open.
class Window : public QMainWindow {
 public:
  explicit Window(QWidget* parent = nullptr);
  ~Window() override;

  virtual void Event_Open() {}
  // appQuitting: the application is quitting. True keeps the window open.
  virtual bool Event_CancelClose(bool appQuitting) {
    (void)appQuitting;
    return false;
  }

  void Show();

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace platform
