/*
 * Builds the errors of page preparation: each factory joins a kind and a subject with a finished
 * sentence, which goes to the Error base, while kind and subject are kept for callers to test and
 * compare.
 */
#include "ZeltCore/platform/RenderError.hpp"

#include "ZeltCore/util/Numbers.hpp"

namespace zelt {

RenderError::RenderError(Kind kind, std::string subject, const std::string& description)
    : Error(description), kind_(kind), subject_(std::move(subject)) {}

RenderError RenderError::unreadable(const std::string& name) {
    return RenderError(Kind::unreadable, name, "Cannot read " + name);
}

RenderError RenderError::unreadable(const std::string& name, const std::string& reason) {
    return RenderError(Kind::unreadable, name, "Cannot read " + name + ": " + reason);
}

// The page and the reason go only into the description: errors for pages 2 and 5 of scan.tiff have
// the same kind and subject, so they compare equal.
RenderError RenderError::unreadablePage(const std::string& name, int page, const std::string& reason) {
    return RenderError(Kind::unreadable, name,
                       "Cannot read page " + numbers::integer(page) + " of " + name + ": " + reason);
}

RenderError RenderError::locked(const std::string& name) {
    return RenderError(Kind::locked, name,
                       name + " is password-protected \u2014 enter its password in the document view "
                              "(or Settings \u2192 PDF passwords)");
}

RenderError RenderError::unsupported(const std::string& extension) {
    return RenderError(Kind::unsupported, extension, "Unsupported file type: " + extension);
}

}  // namespace zelt
