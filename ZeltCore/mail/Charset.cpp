#include "ZeltCore/mail/Charset.hpp"

#include "ZeltCore/util/Text.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/unistr.h>

#include <memory>

namespace zelt::mail {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter open(std::string_view name) {
    const std::string terminated(name);
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(terminated.c_str(), &status));
    if (U_FAILURE(status)) return nullptr;
    return converter;
}

bool isWindowsCodePage(const char* converterName) {
    UErrorCode status = U_ZERO_ERROR;
    const char* windows = ucnv_getStandardName(converterName, "WINDOWS", &status);
    if (U_FAILURE(status) || windows == nullptr) return false;
    return std::string_view(windows).starts_with("windows-");
}

}  // namespace

std::optional<std::string> charsetConverterName(std::string_view charset) {
    // An empty name or one with a NUL would make ICU pick its default converter.
    if (charset.empty() || charset.find('\0') != std::string_view::npos) return std::nullopt;
    // A comma starts converter options in ICU ("name,swaplfnl"); a charset name has none.
    if (charset.find(',') != std::string_view::npos) return std::nullopt;
    Converter converter = open(charset);
    if (!converter) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const char* name = ucnv_getName(converter.get(), &status);
    if (U_FAILURE(status) || name == nullptr) return std::nullopt;
    return std::string(name);
}

std::optional<std::string> decodeCharset(std::string_view bytes, std::string_view converterName) {
    if (converterName == "UTF-8") {
        if (!text::isValidUTF8(bytes)) return std::nullopt;
        return std::string(bytes);
    }
    Converter converter = open(converterName);
    if (!converter) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;

    icu::UnicodeString decoded;
    const char* source = bytes.data();
    const char* const sourceEnd = bytes.data() + bytes.size();
    UChar buffer[4096];
    for (;;) {
        UChar* target = buffer;
        status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, buffer + 4096, &source, sourceEnd, nullptr, true, &status);
        decoded.append(buffer, static_cast<int32_t>(target - buffer));
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        if (U_FAILURE(status)) return std::nullopt;
        break;
    }

    UErrorCode nameStatus = U_ZERO_ERROR;
    const char* name = ucnv_getName(converter.get(), &nameStatus);
    if (U_SUCCESS(nameStatus) && name != nullptr && isWindowsCodePage(name)) {
        for (int32_t i = 0; i < decoded.length(); ++i) {
            const UChar c = decoded.charAt(i);
            if (c >= 0x80 && c <= 0x9F) return std::nullopt;
        }
    }
    std::string out;
    decoded.toUTF8String(out);
    return out;
}

std::string decodeCharsetOrUTF8(std::string_view bytes, std::string_view converterName) {
    if (auto text = decodeCharset(bytes, converterName)) return *std::move(text);
    return text::toValidUTF8(bytes);
}

}  // namespace zelt::mail
