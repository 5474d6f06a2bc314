#pragma once

#include <string>
#include <string_view>

namespace zelt::SearchQuery {

// What the user typed as an FTS5 match expression: every word a quoted prefix term,
// all required. Folding is left to the search table's tokenizer.
std::string fts(std::string_view typed);

}  // namespace zelt::SearchQuery
