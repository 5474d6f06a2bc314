#pragma once

#include <string>
#include <string_view>

#include "ZeltCore/util/Error.hpp"

namespace zelt {

// The assistant's instructions could not be built: a read of what they tell the model about the
// user's records (the documents, measurements, Apple Health types, imaging studies) failed. A
// conversation that cannot be briefed asks the model nothing, as an empty list would tell it
// the user has no such records. what() says so in words for a person.
class BriefingFailed final : public Error {
public:
    // `failure`: the failed read's description (a DatabaseError's what()).
    explicit BriefingFailed(std::string failure);

    // The failed read's description, for the log and for telling damage (DatabaseError::damaged).
    const std::string& failure() const { return failure_; }
    // The read failed because the library's database is damaged, or its file was moved away:
    // only a new database, made from the record files, gets past it.
    bool needsNewDatabase() const;

private:
    std::string failure_;
};

}  // namespace zelt
