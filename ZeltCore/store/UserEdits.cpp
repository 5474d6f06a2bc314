/*
 * Turns the user's edits into a JSON object and back under the same seven keys, so a key renamed
 * in one direction only would no longer be found in the other.
 */
#include "ZeltCore/store/UserEdits.hpp"

#include "ZeltCore/util/JSONObjectReader.hpp"
#include "ZeltCore/util/JSONObjectWriter.hpp"

namespace zelt {

nlohmann::json UserEdits::toJSON() const {
    return JSONObjectWriter()
        .set("title", title)
        .set("date", date)
        .set("document_type", documentType)
        .set("tags", tags)
        .set("notes", notes)
        .set("ignored", ignored)
        .set("duplicate_of", duplicateOf)
        .take();
}

UserEdits UserEdits::decode(const nlohmann::json& value) {
    const JSONObjectReader reader(value);
    UserEdits user;
    user.title = reader.optionalText("title");
    user.date = reader.optionalText("date");
    user.documentType = reader.optionalText("document_type");
    // A plain list rather than an optional one: having no tags is the empty vector, not an absent
    // value.
    user.tags = reader.texts("tags");
    user.notes = reader.optionalText("notes");
    user.ignored = reader.optionalBoolean("ignored");
    user.duplicateOf = reader.optionalText("duplicate_of");
    return user;
}

}  // namespace zelt
