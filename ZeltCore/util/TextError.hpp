#pragma once

#include <string>

#include "ZeltCore/util/Error.hpp"

namespace zelt {

// ICU could not provide a service the text functions need (a normalizer, break iterator,
// regex matcher or collator): the installation's ICU data is missing or broken.
class TextError final : public Error {
public:
    explicit TextError(const std::string& message) : Error(message) {}
};

}  // namespace zelt
