#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZeltCore/agent/BriefingFailed.hpp"
#include "ZeltCore/agent/ChatStep.hpp"
#include "ZeltCore/agent/ChatTools.hpp"
#include "ZeltCore/processing/OpenAIClient.hpp"
#include "ZeltCore/store/Settings.hpp"

namespace zelt {

class Library;

// The typed-chat assistant: runs a question through the model and the record tools and keeps
// the conversation as Responses-API input items (sent whole with every request, as the service
// keeps nothing: "store" false).
//
// Threads: `ask` is synchronous and runs on the caller's (background) thread, calling its
// callbacks there; one `ask` at a time per agent. `reset`, `restore`, `note` and the reading
// of `items()` may come from any other thread meanwhile: a plain mutex guards the items, the
// instructions and the generation, and no callback, request or tool runs while it is held. A
// `reset` or `restore` during `ask` ends that question with Cancelled: nothing of it reaches the
// new conversation, which would otherwise hold tool outputs without their calls. `settings` is read by
// `ask` on its thread; assign it only while no question runs.
class ChatAgent final {
public:
    using StepHandler = std::function<void(const ChatStep& step)>;
    using DeltaHandler = std::function<void(const std::string& delta)>;

    // The number of requests one question may make; the last forbids further tool calls.
    static constexpr int maxToolRounds = 14;
    // What `ask` returns when the model is still calling tools after the last request.
    static constexpr const char* roundsExhausted = "I couldn't finish looking this up. Try a narrower question.";
    // The delta that tells the caller to discard the text streamed so far for this answer.
    static inline const std::string discardDelta{'\0'};

    // Opens the agent's own tools and builds the instructions. Throws DatabaseError when the tools'
    // connection does not open; instructions that could not be built (BriefingFailed) are kept
    // as the conversation's failure, which `ask` throws.
    // `clientOptions` reach the model-service client of every question (its base URL defaults
    // to "Zelt_OPENAI_BASE_URL" or the public service).
    ChatAgent(const Library& library, Settings settings, OpenAIClient::Options clientOptions = {},
              ChatTools::Options toolOptions = {});

    Settings settings;

    ChatTools& tools() { return *tools_; }

    // Fresh instructions and no items. Instructions that could not be built leave the
    // conversation unbriefed: `ask` throws why.
    void reset();
    // Fresh instructions and one message item per entry with text ("user" stays user, every other
    // role becomes assistant); tool calls and reasoning are not restored.
    void restore(const std::vector<std::pair<std::string, std::string>>& history);
    // Appends one message item (a turn that happened elsewhere, such as in a voice session).
    void note(const std::string& role, const std::string& text);
    // A copy of the conversation's items.
    std::vector<nlohmann::json> items() const;

    // Runs one question through the tool loop and returns the text of the last response.
    // Throws OpenAIError (missingKey before anything happens, incomplete, http, badResponse),
    // NetworkError, or Cancelled when `stop` is requested. A conversation whose instructions
    // could not be built is briefed again first; where that fails too, `ask` throws
    // BriefingFailed before the question joins the items or the model is asked anything. After a failure or a Stop every
    // function call among the items has an output, so the next question is accepted.
    std::string ask(const std::string& question, const StepHandler& onStep, const DeltaHandler& onDelta,
                    std::stop_token stop = {});

    struct FollowUpSplit {
        std::string text;
        std::vector<std::string> followUps;

        bool operator==(const FollowUpSplit&) const = default;
    };
    // The answer without its "Follow-ups:" line, and at most three of those questions.
    static FollowUpSplit splitFollowUps(const std::string& answer);

private:
    // The instructions, or why they could not be built, in place of the current ones (the lock
    // held by the caller).
    struct Briefing {
        std::string instructions;
        std::optional<BriefingFailed> failure;
    };
    Briefing briefing() const;
    void takeBriefing(Briefing briefing);
    // Throws Cancelled once the conversation of `generation` was replaced.
    nlohmann::json requestBody(const Settings& current, int round, std::uint64_t generation) const;
    void append(nlohmann::json item);
    // Appends to the conversation of `generation`; false, appending nothing, once it was replaced.
    bool appendTo(std::uint64_t generation, const std::vector<nlohmann::json>& more);
    // Answers every function call of `calls` from `first` on that has no output yet.
    void answerRemaining(std::uint64_t generation, const std::vector<nlohmann::json>& calls, std::size_t first,
                         const std::string& output);

    OpenAIClient::Options clientOptions_;
    std::unique_ptr<ChatTools> tools_;
    mutable std::mutex lock_;
    std::vector<nlohmann::json> items_;
    std::string instructions_;
    std::optional<BriefingFailed> unbriefed_;  // why instructions_ could not be built
    std::uint64_t generation_ = 0;  // counts the conversations replaced by reset and restore
};

}  // namespace zelt
