#include "app/MenuBar1.h"

#include <memory>

namespace mirovox {

namespace {
std::unique_ptr<class MenuBar1> g_menuBar;
}

MenuBar1::MenuBar1() {
  Untitled0();
  Untitled1();
}

void MenuBar1::Untitled0() {}
void MenuBar1::Untitled1() {}

class MenuBar1* MenuBar1() {
  if (!g_menuBar) g_menuBar = std::make_unique<class MenuBar1>();
  return g_menuBar.get();
}

void ReleaseMenuBar1() { g_menuBar.reset(); }

}  // namespace mirovox
