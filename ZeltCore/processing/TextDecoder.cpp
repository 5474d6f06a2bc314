#include "ZeltCore/processing/TextDecoder.hpp"

#include "ZeltCore/util/Text.hpp"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace zelt {
namespace {

struct ConverterClose {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

std::optional<std::u16string> toUTF16(std::string_view bytes, const char* encoding) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterClose> converter(ucnv_open(encoding, &status));
    if (U_FAILURE(status) || !converter) return std::nullopt;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;

    // Two UTF-16 units per byte cover every encoding used here.
    std::u16string out(bytes.size() * 2 + 2, u'\0');
    UChar* target = out.data();
    const char* source = bytes.data();
    ucnv_toUnicode(converter.get(), &target, out.data() + out.size(), &source, bytes.data() + bytes.size(),
                   nullptr, true, &status);
    // Warnings (an ambiguous alias, say) are no failure.
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(target - out.data()));
    return out;
}

std::optional<std::string> toUTF8(const std::u16string& text) {
    if (text.size() > INT32_MAX / 3) return std::nullopt;
    std::string out(text.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace

std::optional<std::string> decodeText(std::string_view bytes, const char* encoding) {
    if (bytes.size() > INT32_MAX / 4) return std::nullopt;
    std::optional<std::u16string> text = toUTF16(bytes, encoding);
    if (!text) return std::nullopt;
    // ICU maps the bytes that windows-1250 leaves undefined to C1 controls instead of
    // stopping, so such text is refused here: the next encoding of the list gets its turn.
    if (std::string_view(encoding) == "windows-1250" &&
        std::any_of(text->begin(), text->end(), [](char16_t c) { return c >= 0x80 && c <= 0x9F; })) {
        return std::nullopt;
    }
    return toUTF8(*text);
}

std::optional<std::string> decodeDocumentText(std::string_view bytes) {
    if (text::isValidUTF8(bytes)) return std::string(bytes);
    for (const char* encoding : {"windows-1250", "ISO-8859-2", "ISO-8859-1"}) {
        if (auto decoded = decodeText(bytes, encoding)) return decoded;
    }
    return std::nullopt;
}

}  // namespace zelt
