#pragma once

#include <stop_token>

#include "ZeltCore/store/ReadFailures.hpp"
#include "ZeltCore/util/Calendar.hpp"

namespace zelt {
class Database;
class Library;
}  // namespace zelt

namespace zeltara {

// What a screen's loader reads with, off the GUI thread (ScreenLoad): a read-only library of
// the open session leased to this load alone, and its connection. The loader checks `stop`
// between reads where it does much: a superseded load is also interrupted on its connection,
// and whatever it returns then is dropped. A read that fails where the loader carries on adds
// its message to `failures`, which the activity log shows; `now` is the application clock's
// instant when the load started.
struct ReadContext {
    zelt::Library& library;
    zelt::Database& db;
    std::stop_token stop;
    zelt::ReadFailures& failures;
    zelt::Date now;
};

}  // namespace zeltara
