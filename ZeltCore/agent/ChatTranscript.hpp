#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/agent/ChatStep.hpp"
#include "ZeltCore/util/Clock.hpp"
#include "ZeltCore/util/JSONFields.hpp"

namespace zelt {

// One saved conversation with the assistant: the content of one file of the chats folder.
struct ChatTranscript {
    struct Message {
        std::string id;    // canonical upper-case UUID
        std::string role;  // "user" or "assistant"
        std::string text;  // as shown
        std::vector<ChatStep> steps;
        bool isError = false;  // the text reports an error rather than answering
        bool spoken = false;   // said in a voice conversation
        std::vector<std::string> followUps;
        Instant date{};

        Message() = default;
        // A new id, no steps, not an error, no follow-ups, dated now.
        Message(std::string role, std::string text, bool spoken, const Clock& clock = systemClock());

        bool operator==(const Message&) const = default;

        static constexpr auto jsonFields() {
            return std::tuple{
                jsonField("id", &Message::id),
                jsonField("role", &Message::role),
                jsonField("text", &Message::text),
                jsonField("steps", &Message::steps),
                jsonField("is_error", &Message::isError),
                jsonField("spoken", &Message::spoken),
                jsonField("follow_ups", &Message::followUps),
                jsonField("date", &Message::date),
            };
        }
    };

    std::string id;  // canonical upper-case UUID; names the file
    std::string title;
    Instant createdAt{};
    Instant updatedAt{};
    std::vector<Message> messages;

    ChatTranscript() = default;
    // A new id, both dates now, no messages.
    explicit ChatTranscript(std::string title, const Clock& clock = systemClock());

    bool operator==(const ChatTranscript&) const = default;

    // The file's object: snake-case keys, ISO 8601 date-times in UTC with whole seconds, absent
    // optionals left out. Throws ChatEncodeError when a chart holds a value that is not finite.
    nlohmann::json toJSON() const;
    // Every non-optional key is required; extra keys are ignored; ids are read in their
    // canonical form. Throws JSONDecodeError.
    static ChatTranscript fromJSON(const nlohmann::json& value);

    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("id", &ChatTranscript::id),
            jsonField("title", &ChatTranscript::title),
            jsonField("created_at", &ChatTranscript::createdAt),
            jsonField("updated_at", &ChatTranscript::updatedAt),
            jsonField("messages", &ChatTranscript::messages),
        };
    }
};

}  // namespace zelt
