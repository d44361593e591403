#pragma once

#include <QMainWindow>

namespace platform {

class MenuBar;

// A document window of the framework. Its subclass builds its controls
// (Layout, then CreateControls) and then gets its Open event; before it
// closes it gets CancelClose, whose true answer keeps it open.
//
// The controls lie on the content area (Content()), the part of the window
// below its menu bar; positions of controls are given in its coordinates.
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

  // The area below the menu bar that holds the controls.
  QWidget* Content() const { return content_; }

  // Sets the size of the content area; the window fits around it (and its
  // menu bar). A window that is not resizable keeps that size.
  void SetContentSize(int width, int height);
  void SetResizable(bool resizable);
  // Which title-bar buttons the window has besides its title.
  void SetTitleBarButtons(bool close, bool minimise, bool maximise);

  // Shows `bar` as the window's menu bar. The window keeps no ownership; the
  // same menu tree may serve other windows and the application too.
  void SetMenuBar(MenuBar* bar);
  MenuBar* GetMenuBar() const { return menuBar_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ApplySize();
  QWidget* content_;
  QSize contentSize_{640, 480};
  MenuBar* menuBar_ = nullptr;
  bool resizable_ = true;
};

}  // namespace platform
