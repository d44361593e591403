#include "app/App.h"

namespace mirovox {

void App::ReadPrefs() {
  modeTab = 0;
  tonePopupIndex = 0;
  toneText = "1 123 456 7890";
  codanType = 0;
  codanCall = 1234;
  codanOur = 5678;
  necodeCall = 1234;
  codanCenterFreq = 1785.0;
  necodeCalling = 56;
}

void App::WritePrefs() {}

}  // namespace mirovox
