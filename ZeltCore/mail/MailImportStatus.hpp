#pragma once

#include <string>
#include <utility>

namespace zelt::MailImport {

// What the importer does with a message: saved before, left out for a reason, or new.
struct Status {
    enum class Case { imported, leftOut, new_ };

    Case which = Case::new_;
    std::string text;  // the file name for `imported`, the reason for `leftOut`, empty for `new_`

    static Status imported(std::string file) { return {Case::imported, std::move(file)}; }
    static Status leftOut(std::string reason) { return {Case::leftOut, std::move(reason)}; }
    static Status newMessage() { return {}; }

    bool isNew() const { return which == Case::new_; }

    bool operator==(const Status&) const = default;
};

}  // namespace zelt::MailImport
