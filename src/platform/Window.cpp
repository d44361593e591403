#include "platform/Window.h"

#include <QCloseEvent>

namespace platform {

Window::Window(QWidget* parent) : QMainWindow(parent) {}

Window::~Window() = default;

void Window::Show() {
  show();
  raise();
}

void Window::closeEvent(QCloseEvent* event) {
  if (Event_CancelClose(false)) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace platform
