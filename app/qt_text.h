#pragma once

// The one place where the windows cross between Qt's strings and locales and
// the core's.

#include <QLocale>
#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

inline std::u16string_view ToCore(const QString& text) {
  const QStringView view(text);
  return {view.utf16(), static_cast<std::size_t>(view.size())};
}

inline QString FromCore(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// The first character of the locale's decimal point, '.' where it has none.
inline char16_t DecimalSeparatorOf(const QLocale& locale) {
  const QString point = locale.decimalPoint();
  return point.isEmpty() ? u'.' : point.front().unicode();
}
