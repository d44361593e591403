#include "app/Window1.h"

#include <memory>

#include "app/MenuBar1.h"
#include "signalling/ToneEncoder.h"

namespace mirovox {

namespace {
class Window1* g_window = nullptr;
}

Window1::Window1() {
  Layout();
  CreateControls();
}

Window1::~Window1() = default;

void Window1::Layout() {
  setWindowTitle("Mirovox");
  setFixedSize(434, 385);
}
void Window1::CreateControls() {
  _CreateControls0();
  _CreateControls1();
}
void Window1::_CreateControls0() {}
void Window1::_CreateControls1() {}

class Window1* Window1() {
  if (!g_window) {
    g_window = new class Window1();
    g_window->Event_Open();
  }
  return g_window;
}

class Window1* ExistingWindow1() { return g_window; }

void ReleaseWindow1() {
  delete g_window;
  g_window = nullptr;
}

}  // namespace mirovox
