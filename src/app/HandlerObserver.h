#pragma once

#include <functional>
#include <string>

class QObject;

namespace mirovox {

// For tests: called on every control event of the main window, with the
// name of the window's handler about to run ("BevelButton1_Action", ...) and
// the control that raised the event, just before the handler runs. An empty
// observer turns it off.
using HandlerObserver = std::function<void(const std::string& handler, QObject* sender)>;
void SetHandlerObserver(HandlerObserver observer);

}  // namespace mirovox
