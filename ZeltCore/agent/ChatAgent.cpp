/*
 * Drives a question through the model in rounds: ask sends the whole conversation, stores the
 * response's items, runs the tool calls among them, adds their outputs and sends again, until a
 * response holds no call or the rounds are used up. Conversations are told apart by a generation
 * number. ask remembers the one its question joined, and requestBody and appendTo refuse to work
 * once it is replaced, which is how reset and restore on another thread end a running question.
 * splitFollowUps stands apart and takes the suggested questions off an answer.
 */
#include "ZeltCore/agent/ChatAgent.hpp"

#include <unicode/uchar.h>

#include "ZeltCore/agent/ToolText.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/processing/OpenAIError.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace {

using json = nlohmann::json;

constexpr int maximumOutputTokens = 16000;
constexpr std::size_t maximumFollowUps = 3;
constexpr std::size_t maximumFollowUpLength = 160;

// Any role but "user" becomes "assistant", so an unexpected one does not reach the request.
json message(const std::string& role, const std::string& text) {
    return {{"role", role == "user" ? "user" : "assistant"}, {"content", text}};
}

// The call_id ties the output to its call; a call without one gives an empty id rather than an
// exception.
json callOutput(const json& call, const std::string& output) {
    return {{"type", "function_call_output"},
            {"call_id", toolText::textArgument(call, "call_id").value_or("")},
            {"output", output}};
}

bool hasType(const json& item, const char* type) {
    const std::optional<std::string> found = toolText::textArgument(item, "type");
    return found && *found == type;
}

// Trims white space, line breaks and the list marks "-", "•" and "*" from both ends.
std::string trimFollowUp(std::string_view text) {
    const auto isMark = [](UChar32 c) { return u_isUWhiteSpace(c) || c == '-' || c == '*' || c == 0x2022; };
    // The bounds start crossed, so text made only of marks leaves begin >= end and gives an empty
    // string. "- What? *" ends with begin 2 and end 7, which is "What?"; marks between two kept
    // characters stay.
    std::size_t begin = text.size();
    std::size_t end = 0;
    text::forEachCodePoint(text, [&](UChar32 c, std::size_t from, std::size_t to) {
        if (isMark(c)) return true;
        begin = std::min(begin, from);
        end = to;
        return true;
    });
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

}  // namespace

// The tools must exist before briefing() uses them, so it is called in the body. No lock is
// needed, as no other thread knows the object yet.
ChatAgent::ChatAgent(const Library& library, Settings settings, OpenAIClient::Options clientOptions,
                     ChatTools::Options toolOptions)
    : settings(std::move(settings)),
      clientOptions_(std::move(clientOptions)),
      tools_(std::make_unique<ChatTools>(library, toolOptions)) {
    takeBriefing(briefing());
}

// Call it without the lock, as it reads the database. Only BriefingFailed becomes part of the
// result; other exceptions pass through.
ChatAgent::Briefing ChatAgent::briefing() const {
    try {
        return {tools_->buildInstructions(false), std::nullopt};
    } catch (const BriefingFailed& failed) {
        return {{}, failed};
    }
}

// Both members are replaced together, so a briefing that succeeds also clears an earlier failure.
void ChatAgent::takeBriefing(Briefing briefing) {
    instructions_ = std::move(briefing.instructions);
    unbriefed_ = std::move(briefing.failure);
}

// The items, the instructions and the generation change under one hold of the lock, so a running
// question sees either the old conversation or the new one, not a mixture.
void ChatAgent::reset() {
    Briefing fresh = briefing();
    std::lock_guard guard(lock_);
    items_.clear();
    takeBriefing(std::move(fresh));
    ++generation_;
}

void ChatAgent::restore(const std::vector<std::pair<std::string, std::string>>& history) {
    // Everything that can take long or throw is built before the lock, so a failure here leaves
    // the old conversation as it was.
    Briefing fresh = briefing();
    std::vector<json> rebuilt;
    for (const auto& [role, text] : history)
        if (!text.empty()) rebuilt.push_back(message(role, text));
    std::lock_guard guard(lock_);
    items_ = std::move(rebuilt);
    takeBriefing(std::move(fresh));
    ++generation_;
}

// The generation stays the same, so a running question goes on and its next request includes the
// note.
void ChatAgent::note(const std::string& role, const std::string& text) {
    if (text.empty()) return;
    append(message(role, text));
}

std::vector<json> ChatAgent::items() const {
    std::lock_guard guard(lock_);
    return items_;
}

void ChatAgent::append(json item) {
    std::lock_guard guard(lock_);
    items_.push_back(std::move(item));
}

// The test and the insertion share one hold of the lock; otherwise a reset between them would let
// old items into the new conversation.
bool ChatAgent::appendTo(std::uint64_t generation, const std::vector<json>& more) {
    std::lock_guard guard(lock_);
    if (generation != generation_) return false;
    items_.insert(items_.end(), more.begin(), more.end());
    return true;
}

void ChatAgent::answerRemaining(std::uint64_t generation, const std::vector<json>& calls, std::size_t first,
                                const std::string& output) {
    std::vector<json> outputs;
    // With three calls and `first` 1, the second and third get this output.
    for (std::size_t i = first; i < calls.size(); ++i) outputs.push_back(callOutput(calls[i], output));
    appendTo(generation, outputs);
}

json ChatAgent::requestBody(const Settings& current, int round, std::uint64_t generation) const {
    json body = json::object();
    body["model"] = current.chatModel;
    {
        // Instructions and items are copied together so that they belong to the same conversation.
        // The lock is released before the request is sent.
        std::lock_guard guard(lock_);
        if (generation != generation_) throw Cancelled();
        body["instructions"] = instructions_;
        body["input"] = items_;
    }
    body["tools"] = ChatTools::definitions();
    body["store"] = false;
    // As the service stores nothing, the reasoning is asked for in encrypted form; ask keeps it
    // among the items and sends it back in the next round.
    body["include"] = json::array({"reasoning.encrypted_content"});
    body["max_output_tokens"] = maximumOutputTokens;
    if (OpenAIClient::takesReasoning(current.chatModel)) body["reasoning"] = {{"effort", current.chatEffort}};
    // Rounds count from 0, so with 14 of them round 13 is the last, and it must give text.
    if (round == maxToolRounds - 1) body["tool_choice"] = "none";
    return body;
}

std::string ChatAgent::ask(const std::string& question, const StepHandler& onStep, const DeltaHandler& onDelta,
                           std::stop_token stop) {
    // One copy serves all rounds, so the model and effort stay the same within a question.
    const Settings current = settings;
    if (!current.openaiAPIKey || current.openaiAPIKey->empty()) throw OpenAIError::missingKey();
    const OpenAIClient client(*current.openaiAPIKey, clientOptions_);

    std::uint64_t generation = 0;
    bool unbriefed = false;
    {
        std::lock_guard guard(lock_);
        unbriefed = unbriefed_.has_value();
        generation = generation_;
    }
    // A conversation the model cannot be told about the records is briefed again (the read may
    // pass now); one that still cannot be is not asked anything.
    if (unbriefed) {
        Briefing fresh = briefing();
        std::lock_guard guard(lock_);
        // A reset or restore during the briefing has put its own in place, which this older one
        // must not overwrite.
        if (generation == generation_) takeBriefing(std::move(fresh));
    }
    {
        // The failure test, the question and the generation share one hold of the lock. The
        // generation is read again because the conversation may have been replaced during the
        // briefing above; the question belongs to the one it joins here.
        std::lock_guard guard(lock_);
        if (unbriefed_) throw *unbriefed_;
        items_.push_back(message("user", question));
        generation = generation_;
    }
    throwIfCancelled(stop);
    for (int round = 0;; ++round) {
        // An exception here leaves the question among the items without an answer, but no
        // unanswered call, as nothing of this response was stored.
        const json response = client.streamResponse(requestBody(current, round, generation), onDelta, stop);

        std::vector<json> calls;
        std::string text;
        std::vector<json> output;
        if (const auto found = response.find("output"); found != response.end() && found->is_array()) {
            for (const json& item : *found) {
                if (!item.is_object()) continue;
                // Items of types not handled below, such as reasoning, are kept too, in the order
                // received.
                output.push_back(item);
                if (hasType(item, "function_call")) {
                    calls.push_back(item);
                } else if (hasType(item, "message")) {
                    const auto content = item.find("content");
                    if (content == item.end() || !content->is_array()) continue;
                    for (const json& part : *content)
                        if (hasType(part, "output_text")) text += toolText::textArgument(part, "text").value_or("");
                }
            }
        }
        // The calls are stored before the tools run, so that each output follows its call.
        if (!appendTo(generation, output)) throw Cancelled();

        if (calls.empty()) {
            // Text counts before the status: a response cut short that still holds some text is
            // returned as the answer.
            if (!text.empty()) return text;
            const std::optional<std::string> status = toolText::textArgument(response, "status");
            if (status && *status == "incomplete") {
                std::optional<std::string> reason;
                if (const auto details = response.find("incomplete_details"); details != response.end())
                    reason = toolText::textArgument(*details, "reason");
                throw OpenAIError::incomplete(reason.value_or("unknown"));
            }
            return {};
        }

        // From here every call must end with an output among the items, whatever happens: the
        // service refuses a conversation that holds a call without one.
        std::size_t answered = 0;
        try {
            // Text that comes with tool calls is not the final answer, so the caller drops what it
            // has streamed.
            if (!text.empty()) onDelta(discardDelta);
            for (const json& call : calls) {
                throwIfCancelled(stop);
                const std::string name = toolText::textArgument(call, "name").value_or("");
                const std::string arguments = toolText::textArgument(call, "arguments").value_or("{}");
                // The result goes to the model, the step to the caller for display.
                auto [result, step] = tools_->run(name, arguments, stop);
                onStep(step);
                if (!appendTo(generation, {callOutput(call, result)})) throw Cancelled();
                // Counted only once the output is stored: if the tool or onStep throws, this call
                // is still answered by answerRemaining below.
                ++answered;
            }
        } catch (const Cancelled&) {
            answerRemaining(generation, calls, answered, "Stopped: the user pressed Stop before this tool finished.");
            throw;
        } catch (const std::exception& error) {
            answerRemaining(generation, calls, answered, std::string("Error: this tool call failed: ") + error.what());
            throw;
        }
        // The last calls have their outputs by now, so the conversation can take another question
        // even after giving up here.
        if (round == maxToolRounds - 1) return roundsExhausted;
        throwIfCancelled(stop);
    }
}

ChatAgent::FollowUpSplit ChatAgent::splitFollowUps(const std::string& answer) {
    // The line break and asterisks around the label belong to the match, so
    // "Fine.\n**Follow-ups:** A? | B?" splits into "Fine." and the questions "A?" and "B?".
    static const text::Regex marker("\\n?\\**Follow-ups:\\**", true);
    const std::optional<text::Regex::Match> match = marker.firstMatch(answer);
    if (!match) return {text::trim(answer), {}};

    std::vector<std::string> followUps;
    for (const std::string& part : text::split(std::string_view(answer).substr(match->end()), "|")) {
        std::string question = trimFollowUp(part);
        // Questions of 160 graphemes or more are dropped, not shortened, and do not count towards
        // the three.
        if (question.empty() || text::graphemeCount(question) >= maximumFollowUpLength) continue;
        followUps.push_back(std::move(question));
        if (followUps.size() == maximumFollowUps) break;
    }
    return {text::trim(std::string_view(answer).substr(0, match->begin())), std::move(followUps)};
}

}  // namespace zelt
