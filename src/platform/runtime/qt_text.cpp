/*
 * Converts GBK text to a QString through UTF-16. The display form also turns every line break into
 * a plain LF.
 */
#include "platform/runtime/qt_text.h"

#include "platform/gbk_utf16.h"

namespace lilan::platform {

QString gbk_to_qstring(std::string_view gbk) {
  const std::u16string utf16 = gbk_to_utf16(gbk);
  return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

QString gbk_display_text(std::string_view gbk) {
  QString text = gbk_to_qstring(gbk);
  // CR LF is replaced first, so it becomes one break instead of two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace lilan::platform
