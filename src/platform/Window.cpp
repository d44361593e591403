/*
 * A main window whose central widget is the content area that controls are placed on. The
 * requested size applies to that area, and the window grows by the menu bar's height. The
 * resizable flag switches between a fixed-size layout and free resizing, and a close request is
 * passed to Event_CancelClose.
 */
#include "platform/Window.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>

#include "platform/MenuBar.h"

namespace platform {

Window::Window(QWidget* parent) : QMainWindow(parent), content_(new QWidget(this)) {
  content_->setObjectName(QStringLiteral("WindowContent"));
  setCentralWidget(content_);
}

Window::~Window() = default;

void Window::Show() {
  show();
  raise();
}

void Window::SetContentSize(int width, int height) {
  contentSize_ = QSize(width, height);
  ApplySize();
}

void Window::SetResizable(bool resizable) {
  resizable_ = resizable;
  ApplySize();
}

// Called by both setters, so the size and the resizable flag may be set in either order.
void Window::ApplySize() {
  if (!resizable_) {
    // The window takes the size of its content and menu bar, and keeps it.
    content_->setFixedSize(contentSize_);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    return;
  }
  layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
  content_->setMinimumSize(0, 0);
  content_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  content_->resize(contentSize_);
  // Adding the bar's height leaves the content area its full requested height.
  const int barHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
  resize(contentSize_.width(), contentSize_.height() + barHeight);
}

void Window::SetTitleBarButtons(bool close, bool minimise, bool maximise) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
  if (close) flags |= Qt::WindowCloseButtonHint;
  if (minimise) flags |= Qt::WindowMinimizeButtonHint;
  if (maximise) flags |= Qt::WindowMaximizeButtonHint;
  // Qt hides a visible window when its flags change, so it is shown again.
  const bool wasVisible = isVisible();
  setWindowFlags(flags);
  if (wasVisible) show();
}

void Window::SetMenuBar(MenuBar* bar) {
  menuBar_ = bar;
  if (bar) {
    bar->Populate(menuBar());
  } else if (menuWidget()) {
    menuBar()->clear();
  }
}

void Window::closeEvent(QCloseEvent* event) {
  // false: this close comes from the window itself, not from the application quitting.
  if (Event_CancelClose(false)) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace platform
