// The program's GBK texts as Qt shows them.
#pragma once

#include <QString>
#include <string_view>

namespace lilan::platform {

QString gbk_to_qstring(std::string_view gbk);

// For showing: CR LF and a lone CR both break the line, as the controls draw them.
QString gbk_display_text(std::string_view gbk);

}  // namespace lilan::platform
