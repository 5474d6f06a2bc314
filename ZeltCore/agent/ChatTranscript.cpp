#include "ZeltCore/agent/ChatTranscript.hpp"

#include <nlohmann/json.hpp>

#include "ZeltCore/util/JSONObjectReader.hpp"
#include "ZeltCore/util/JSONObjectWriter.hpp"
#include "ZeltCore/util/UUID.hpp"

namespace zelt {

namespace {

std::string requireUUID(const JSONObjectReader& reader) {
    const std::optional<std::string> id = uuid::canonical(reader.text("id"));
    if (!id) throw JSONDecodeError("expected a UUID");
    return *id;
}

}  // namespace

ChatTranscript::Message::Message(std::string role, std::string text, bool spoken, const Clock& clock)
    : id(uuid::random()), role(std::move(role)), text(std::move(text)), spoken(spoken), date(clock()) {}

nlohmann::json ChatTranscript::Message::toJSON() const {
    nlohmann::json stepList = nlohmann::json::array();
    for (const ChatStep& step : steps) stepList.push_back(step.toJSON());
    return JSONObjectWriter()
        .set("id", id)
        .set("role", role)
        .set("text", text)
        .set("steps", stepList)
        .set("is_error", isError)
        .set("spoken", spoken)
        .set("follow_ups", nlohmann::json(followUps))
        .set("date", date)
        .take();
}

ChatTranscript::Message ChatTranscript::Message::fromJSON(const nlohmann::json& value) {
    const JSONObjectReader reader(value);
    Message message;
    message.id = requireUUID(reader);
    message.role = reader.text("role");
    message.text = reader.text("text");
    message.steps = reader.list("steps", ChatStep::fromJSON);
    message.isError = reader.boolean("is_error");
    message.spoken = reader.boolean("spoken");
    message.followUps = reader.texts("follow_ups");
    message.date = reader.date("date");
    return message;
}

ChatTranscript::ChatTranscript(std::string title, const Clock& clock)
    : id(uuid::random()), title(std::move(title)), createdAt(clock()), updatedAt(createdAt) {}

nlohmann::json ChatTranscript::toJSON() const {
    nlohmann::json messageList = nlohmann::json::array();
    for (const Message& message : messages) messageList.push_back(message.toJSON());
    return JSONObjectWriter()
        .set("id", id)
        .set("title", title)
        .set("created_at", createdAt)
        .set("updated_at", updatedAt)
        .set("messages", messageList)
        .take();
}

ChatTranscript ChatTranscript::fromJSON(const nlohmann::json& value) {
    const JSONObjectReader reader(value);
    ChatTranscript transcript;
    transcript.id = requireUUID(reader);
    transcript.title = reader.text("title");
    transcript.createdAt = reader.date("created_at");
    transcript.updatedAt = reader.date("updated_at");
    transcript.messages = reader.list("messages", Message::fromJSON);
    return transcript;
}

}  // namespace zelt
