#pragma once

#include "platform/MenuBar.h"

namespace mirovox {

// The program's menu bar: File, Edit and the application menu's commands.
class MenuBar1 : public platform::MenuBar {
 public:
  MenuBar1();
  void Untitled0();
  void Untitled1();
};

// The one menu bar, built on the first call.
class MenuBar1* MenuBar1();
// Releases the menu bar (at shutdown).
void ReleaseMenuBar1();

}  // namespace mirovox
