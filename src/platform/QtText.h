#pragma once

#include <QString>
#include <string>

namespace platform {

// The framework's texts are UTF-8 std::strings; Qt's are QStrings.
inline QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToStdString(const QString& text) { return text.toStdString(); }

}  // namespace platform
