#pragma once

// What an index made anew from the record files cannot bring back: what was imported into the
// database alone, and lives nowhere else. The measurement logs in the folder that no import of
// this index lists (their readings, if the old index had them) and the Apple Health exports it
// has not imported. Each is told with how to bring it back: import it again in Zelt.

#include <string>
#include <vector>

namespace zelt {
class Library;
}

namespace zeltara::visitsummary {

// One line for each, its path in the Medical folder first, in path order with the exports
// last. Reads only; a read that fails counts as nothing found.
std::vector<std::string> notBroughtBack(zelt::Library& library);

}  // namespace zeltara::visitsummary
