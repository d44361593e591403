#include "app/Window1.h"

namespace mirovox {

void Window1::Event_Open() {}
bool Window1::Event_CancelClose(bool) { return false; }

}  // namespace mirovox
