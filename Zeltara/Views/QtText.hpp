#pragma once
// The core's UTF-8 strings as Qt text. Every screen converts many; one definition keeps the
// conversion (UTF-8, never Latin-1) the same everywhere.
#include <QString>

#include <string>
#include <string_view>

namespace zeltara {

inline QString qt(const std::string& text) { return QString::fromStdString(text); }
inline QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
// A literal would otherwise match both of the above equally well.
inline QString qt(const char* text) { return QString::fromUtf8(text); }

}  // namespace zeltara
