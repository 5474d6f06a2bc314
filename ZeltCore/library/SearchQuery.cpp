#include "ZeltCore/library/SearchQuery.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace zelt::SearchQuery {

std::string fts(std::string_view typed) {
    std::string expression;
    std::string piece;
    auto flush = [&] {
        if (piece.empty()) return;
        if (!expression.empty()) expression += ' ';
        expression += '"' + piece + "\"*";
        piece.clear();
    };

    const auto* bytes = reinterpret_cast<const uint8_t*>(typed.data());
    const auto length = static_cast<int32_t>(typed.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c >= 0 && u_isUWhiteSpace(c)) {
            flush();
        } else if (c >= 0 && u_charType(c) == U_CONTROL_CHAR) {
            // NUL and the other controls would break the quoted term (a NUL ends the text
            // SQLite reads); tab and line breaks were taken as white space above.
        } else if (c != '"') {
            piece.append(typed.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    flush();
    return expression;
}

}  // namespace zelt::SearchQuery
