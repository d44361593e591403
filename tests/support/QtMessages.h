#pragma once

#include <QString>
#include <QtGlobal>

namespace mirovox::test {

// A Qt message handler that drops every message. Qt's own notes about the
// headless test platform ("This plugin does not support raise()") are not
// the program's; installed while standard error is checked, it leaves there
// only what the sound libraries and the program wrote.
inline void DropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace mirovox::test
