#include "ZeltCore/util/LocalizedCompare.hpp"

#include <memory>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/TextError.hpp"

namespace zelt::text {

namespace {

// Built once; comparing through a const collator is safe from any thread.
const icu::Collator& collator() {
    static const std::unique_ptr<icu::Collator> instance = [] {
        icu::Locale locale = icu::Locale::getDefault();
        // The C/POSIX locale maps to a collation in ASCII byte order ("Z" before "a"),
        // which is no one's browsing order: use the language-neutral order instead.
        if (std::string_view(locale.getVariant()) == "POSIX") locale = icu::Locale::getRoot();
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !made) throw TextError("ICU collator unavailable");
        made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        if (U_FAILURE(status)) throw TextError("ICU collator unavailable");
        return made;
    }();
    return *instance;
}

}  // namespace

int localizedStandardCompare(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator().compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                               icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_SUCCESS(status) && result != UCOL_EQUAL) return result == UCOL_LESS ? -1 : 1;
    // Texts the collator cannot tell apart still get a fixed order.
    return compareCodePoints(a, b);
}

}  // namespace zelt::text
