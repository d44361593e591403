#include "app/App.h"

namespace mirovox {

bool App::_EditAboutMirovox_Action() { return true; }
bool App::_EditCheckForLatestVersion_Action() { return true; }
bool App::_EditGoToMirovoxWebsite_Action() { return true; }

}  // namespace mirovox
