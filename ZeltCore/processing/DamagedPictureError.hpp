#pragma once

#include <string>

#include "ZeltCore/util/Error.hpp"

namespace zelt {

// A photo or scan whose decoder met the end of the file or an error in its data before the
// picture's last pixel: a file cut short or corrupt. What was decoded is dropped, so the picture
// is never shown, sent or processed as if it were whole. what() is the text the user sees:
// "The picture in scan.png is damaged: its data is cut short or corrupt".
class DamagedPictureError final : public Error {
public:
    // `name` is the file's last path component; `page` the 1-based page of a file of several
    // pages (a TIFF's, a HEIF's, a GIF's frames), 0 for a file of one.
    DamagedPictureError(const std::string& name, int page)
        : Error("The picture in " + name +
                " is damaged: " + (page > 0 ? "page " + std::to_string(page) + " is" : std::string("its data is")) +
                " cut short or corrupt"),
          name_(name) {}

    const std::string& name() const { return name_; }

private:
    std::string name_;
};

}  // namespace zelt
