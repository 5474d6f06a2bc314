#pragma once

#include <QPdfDocument>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zeltara {

// A PDF opened for the screens, or why it did not open.
struct CheckedPdf {
    std::shared_ptr<QPdfDocument> document;  // null unless it opened
    QPdfDocument::Error error = QPdfDocument::Error::FileNotFound;
};

// Opens `file` by a name of its checked open, so that a named pipe or anything else put in its
// place is refused, never waited on. Tries each of `passwords` in turn until one opens it or a
// failure other than a wrong password ends the tries. Callable from any thread: the document
// is handed to the application's thread, where it is also deleted.
CheckedPdf openCheckedPdf(const std::filesystem::path& file, const std::vector<std::string>& passwords = {""});

}  // namespace zeltara
