#pragma once

#include "ZeltCore/util/Error.hpp"
#include <stdexcept>
#include <string>

namespace zelt {

// The failure of page preparation. what() is the description the user sees in a document's
// status detail.
class RenderError final : public Error {
public:
    enum class Kind { unreadable, locked, unsupported };

    // `name` is the file's last path component.
    static RenderError unreadable(const std::string& name);
    // The same where it is known why: "Cannot read scan.txt: permission denied".
    static RenderError unreadable(const std::string& name, const std::string& reason);
    // One page of the file that could not be prepared, counted from 1: "Cannot read page 2 of
    // scan.tiff: the picture could not be decoded".
    static RenderError unreadablePage(const std::string& name, int page, const std::string& reason);
    // `name` is the file's last path component.
    static RenderError locked(const std::string& name);
    // `extension` is the file's extension without the dot.
    static RenderError unsupported(const std::string& extension);

    Kind kind() const { return kind_; }
    // The file name (unreadable, locked) or extension (unsupported) that the error carries.
    const std::string& subject() const { return subject_; }

    bool operator==(const RenderError& other) const {
        return kind_ == other.kind_ && subject_ == other.subject_;
    }

private:
    RenderError(Kind kind, std::string subject, const std::string& description);

    Kind kind_;
    std::string subject_;
};

}  // namespace zelt
