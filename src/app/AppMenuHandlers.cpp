#include <string>

#include "Version.h"
#include "app/App.h"
#include "platform/Dialogs.h"

namespace mirovox {

// The About box: "Mirovox", a blank and the short version, with one "OK".
bool App::_EditAboutMirovox_Action() {
  platform::MessageDialog d;
  d.ActionButton.Caption = "OK";
  d.CancelButton.Visible = false;
  d.AlternateActionButton.Visible = false;
  d.Message = "Mirovox " + mirovox::App().ShortVersion();
  d.ShowModal();
  return true;
}

// The web site's version check; the version goes into the query as it is.
bool App::_EditCheckForLatestVersion_Action() {
  const std::string version = mirovox::App().ShortVersion();
  platform::ShowURL(std::string(kWebsiteBase) + "/version.html?prog=mirovox&version=" + version);
  return true;
}

// The product page.
bool App::_EditGoToMirovoxWebsite_Action() {
  platform::ShowURL(std::string(kWebsiteBase) + "/software/mirovox.html");
  return true;
}

}  // namespace mirovox
