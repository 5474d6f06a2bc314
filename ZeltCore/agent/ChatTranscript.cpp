/*
 * Creates chat transcripts and converts them to and from JSON through the field lists of the
 * types. Ids are put into canonical form on reading, and charts are checked before writing.
 */
#include "ZeltCore/agent/ChatTranscript.hpp"

#include "ZeltCore/util/JSONRecord.hpp"
#include "ZeltCore/util/UUID.hpp"

namespace zelt {

namespace {

// The canonical form of an id read from a file; a file whose id is no UUID does not read.
std::string canonicalID(const std::string& text) {
    const std::optional<std::string> id = uuid::canonical(text);
    if (!id) throw JSONDecodeError("expected a UUID");
    return *id;
}

}  // namespace

ChatTranscript::Message::Message(std::string role, std::string text, bool spoken, const Clock& clock)
    : id(uuid::random()), role(std::move(role)), text(std::move(text)), spoken(spoken), date(clock()) {}

// The clock is read once and the result copied, so a new transcript has two equal dates. This
// relies on createdAt being declared before updatedAt.
ChatTranscript::ChatTranscript(std::string title, const Clock& clock)
    : id(uuid::random()), title(std::move(title)), createdAt(clock()), updatedAt(createdAt) {}

nlohmann::json ChatTranscript::toJSON() const {
    // Checked before encoding because JSON has no NaN or infinity, and nlohmann would write null
    // for them.
    for (const Message& message : messages) {
        for (const ChatStep& step : message.steps) {
            if (step.chart && !step.chart->isFinite()) throw ChatEncodeError();
        }
    }
    return jsonRecord::encode(*this);
}

ChatTranscript ChatTranscript::fromJSON(const nlohmann::json& value) {
    ChatTranscript transcript = jsonRecord::decode<ChatTranscript>(value);
    transcript.id = canonicalID(transcript.id);
    for (Message& message : transcript.messages) {
        message.id = canonicalID(message.id);
        for (ChatStep& step : message.steps) step.id = canonicalID(step.id);
    }
    return transcript;
}

}  // namespace zelt
