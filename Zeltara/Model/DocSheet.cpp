/*
 * Builds the text identity by which document sheets are compared.
 */
#include "Zeltara/Model/DocSheet.hpp"

namespace zeltara {

std::string DocSheet::id() const {
    switch (kind) {
    case Kind::rename:
        return "rename-" + (ids.empty() ? std::string() : ids.front());
    case Kind::merge: {
        std::string joined;
        // Order counts: "merge-a,b" and "merge-b,a" are different sheets.
        for (std::size_t i = 0; i < ids.size(); ++i) joined += (i ? "," : "") + ids[i];
        return "merge-" + joined;
    }
    case Kind::duplicates:
        break;
    }
    return "duplicates";
}

}  // namespace zeltara
