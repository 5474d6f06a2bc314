#pragma once

#include <optional>
#include <string>

#include "ZeltCore/agent/ChatChart.hpp"
#include "ZeltCore/util/JSONFields.hpp"

namespace zelt {

// One tool call as shown under an assistant message.
struct ChatStep {
    std::string id;             // canonical upper-case UUID
    std::string tool;           // the name of the tool that ran
    std::string summary;        // the one line shown in the list of steps
    std::string detail;         // the call's arguments in short
    std::string resultPreview;  // result_preview: the beginning of the tool's result
    std::optional<ChatChart> chart;

    ChatStep() = default;
    // A step with a new random id.
    ChatStep(std::string tool, std::string summary, std::string detail, std::string resultPreview,
             std::optional<ChatChart> chart = std::nullopt);

    bool operator==(const ChatStep&) const = default;

    // The conversation file's form (see ChatTranscript).
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("id", &ChatStep::id),
            jsonField("tool", &ChatStep::tool),
            jsonField("summary", &ChatStep::summary),
            jsonField("detail", &ChatStep::detail),
            jsonField("result_preview", &ChatStep::resultPreview),
            jsonField("chart", &ChatStep::chart),
        };
    }
};

}  // namespace zelt
