// The inbound half of the realtime client: the server's events and the model's tool calls.
#include "ZeltCore/agent/RealtimeClient.hpp"

#include <limits>

#include <nlohmann/json.hpp>

#include "ZeltCore/agent/ChatTools.hpp"
#include "ZeltCore/util/Base64.hpp"
#include "ZeltCore/util/BoundedJSON.hpp"
#include "ZeltCore/util/SerialWorker.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace {

using json = nlohmann::json;
using Kind = RealtimeEvent::Kind;

// The text under `key` of an object, or empty text when it is missing or not text.
std::string textAt(const json& object, const char* key) {
    // Called on objects only. Wrong types count as missing, so an unexpected event yields empty
    // text instead of an exception on the socket's thread.
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The pointer refers into the given object and is valid only as long as that object lives and
// stays unchanged.
const json* objectAt(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_object() ? &*found : nullptr;
}

// Copies the whole-number values of `keys` under `prefix` + key.
void copyIntegers(const json* from, std::initializer_list<const char*> keys, const std::string& prefix,
                  std::map<std::string, std::int64_t>& usage) {
    // Accepts null, so callers can pass the result of objectAt without checking it.
    if (!from) return;
    for (const char* key : keys) {
        const auto found = from->find(key);
        // Skips fractions such as 12.5 and numbers written as text; the key is then simply absent
        // from the usage, not zero.
        if (found == from->end() || !found->is_number_integer()) continue;
        // An unsigned value above the signed 64-bit maximum would turn negative in the conversion
        // below, so it is left out.
        if (found->is_number_unsigned() && found->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
            continue;
        }
        usage[prefix + key] = found->get<std::int64_t>();
    }
}

// The text at "status_details" → "error" → "message" of a failed response.
std::string failureMessage(const json& response) {
    const json* details = objectAt(response, "status_details");
    const json* error = details ? objectAt(*details, "error") : nullptr;
    if (error) {
        const auto message = error->find("message");
        if (message != error->end() && message->is_string()) return message->get<std::string>();
    }
    return "The reply failed.";
}

bool isAny(const std::string& type, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (type == name) return true;
    }
    return false;
}

}  // namespace

// Runs on the socket's thread, one message at a time, which keeps the reported events in server
// order. Anything that is not an object with a text "type" is ignored, and an unknown type is
// reported as raw and then has no further effect, so new server events do no harm to the session.
void RealtimeClient::handle(const std::string& text) {
    const std::optional<json> parsed = tryParseBoundedJSON(text);
    if (!parsed || !parsed->is_object()) return;
    const json& event = *parsed;
    const auto typeValue = event.find("type");
    if (typeValue == event.end() || !typeValue->is_string()) return;
    const std::string type = typeValue->get<std::string>();
    report(Event::raw(type));
    const std::string itemID = textAt(event, "item_id");

    if (type == "session.created") {
        // The session is configured only now, because the server has to have created it before it
        // can be updated.
        configureSession();
    } else if (type == "session.updated") {
        {
            std::lock_guard lock(mutex_);
            // From here on sendAudio lets microphone data through. The flag is set before the
            // event is reported, so a handler that starts sending at once is not turned away.
            ready_ = true;
        }
        report(Event::of(Kind::ready));
    } else if (type == "input_audio_buffer.speech_started") {
        report(Event::of(Kind::speechStarted));
    } else if (type == "input_audio_buffer.speech_stopped") {
        report(Event::of(Kind::speechStopped));
    } else if (type == "input_audio_buffer.committed") {
        // Without an id the later transcript could not be matched to this turn, so nothing is
        // reported.
        if (!itemID.empty()) report(Event::userCommitted(itemID));
    } else if (type == "conversation.item.input_audio_transcription.delta") {
        report(Event::withText(Kind::userTranscriptDelta, textAt(event, "delta"), itemID));
    } else if (type == "conversation.item.input_audio_transcription.completed") {
        report(Event::withText(Kind::userTranscript, text::trim(textAt(event, "transcript")), itemID));
    } else if (type == "conversation.item.input_audio_transcription.failed") {
        // Reported as an ordinary final transcript with a fixed text, so the user's turn gets a
        // closing text even when transcription failed.
        report(Event::withText(Kind::userTranscript, failedTranscription, itemID));
    } else if (type == "response.created") {
        {
            std::lock_guard lock(mutex_);
            // Lets cancelResponse send its request; responseDone clears the flag again.
            responseActive_ = true;
        }
        // Two spellings of the same event are accepted here and in the branches below, and both
        // lead to the same report.
        report(Event::of(Kind::responseStarted));
    } else if (isAny(type, {"response.output_audio.delta", "response.audio.delta"})) {
        // Audio that is not valid Base64 is skipped, and the conversation goes on.
        if (std::optional<std::string> bytes = base64Decode(textAt(event, "delta"))) report(Event::audio(std::move(*bytes)));
    } else if (isAny(type, {"response.output_audio_transcript.delta", "response.audio_transcript.delta",
                            "response.output_text.delta", "response.text.delta"})) {
        report(Event::withText(Kind::assistantDelta, textAt(event, "delta"), itemID));
    } else if (isAny(type, {"response.output_audio_transcript.done", "response.audio_transcript.done"})) {
        report(Event::withText(Kind::assistantDone, textAt(event, "transcript"), itemID));
    } else if (isAny(type, {"response.output_text.done", "response.text.done"})) {
        report(Event::withText(Kind::assistantDone, textAt(event, "text"), itemID));
    } else if (type == "response.done") {
        responseDone(event);
    } else if (type == "error") {
        serverError(event, text);
    }
}

// Reports in a fixed order: first the failure, if there is one, then the usage, and only then are
// the tools started, so that their steps follow the end of the response that asked for them.
void RealtimeClient::responseDone(const json& event) {
    {
        std::lock_guard lock(mutex_);
        responseActive_ = false;
    }
    // Stands in for a missing "response" object, so the lookups below need no special case. It is
    // static because the reference to it has to outlive the expression.
    static const json noResponse = json::object();
    const json* found = objectAt(event, "response");
    const json& response = found ? *found : noResponse;

    std::map<std::string, std::int64_t> usage;
    if (const json* tokens = objectAt(response, "usage")) {
        copyIntegers(tokens, {"input_tokens", "output_tokens", "total_tokens"}, "", usage);
        // The prefix keeps the two groups apart, as both have "audio_tokens": 120 of them in the
        // input and 80 in the output become input_audio_tokens = 120 and output_audio_tokens = 80.
        copyIntegers(objectAt(*tokens, "input_token_details"), {"audio_tokens", "text_tokens", "cached_tokens"},
                     "input_", usage);
        copyIntegers(objectAt(*tokens, "output_token_details"), {"audio_tokens", "text_tokens"}, "output_", usage);
    }
    if (textAt(response, "status") == "failed") report(Event::error(failureMessage(response)));

    std::vector<json> calls;
    const auto output = response.find("output");
    // One item that is not an object discards the whole list, so no tool runs from a malformed
    // output. An empty array passes the test and yields no calls.
    if (output != response.end() && output->is_array() &&
        std::all_of(output->begin(), output->end(), [](const json& item) { return item.is_object(); })) {
        for (const json& item : *output) {
            if (textAt(item, "type") == "function_call") calls.push_back(item);
        }
    }
    // Always present, even as zero, unlike the token counts, which depend on what the server sent.
    // A handler can tell from it whether another response will be requested after the tools.
    usage["tool_calls"] = static_cast<std::int64_t>(calls.size());
    report(Event::responseDone(std::move(usage)));
    if (!calls.empty()) runTools(std::move(calls));
}

// Falls back to the complete event text when the server gives no readable message, so the error is
// never reported without content.
void RealtimeClient::serverError(const json& event, const std::string& text) {
    std::string message = text;
    if (const json* error = objectAt(event, "error")) {
        // The response ended before the cancel request arrived. What the user wanted has happened
        // anyway, so no error is shown.
        if (textAt(*error, "code") == "response_cancel_not_active") return;
        const auto found = error->find("message");
        if (found != error->end() && found->is_string()) message = found->get<std::string>();
    }
    report(Event::error(message));
}

void RealtimeClient::runTools(std::vector<json> calls) {
    // On the tool thread, so that the socket goes on reading while a query runs.
    toolWorker_->post([this, calls = std::move(calls)](std::stop_token stop) {
        for (const json& call : calls) {
            // Checked before each call, so on shutdown the remaining calls are skipped and no
            // further response is requested.
            if (stop.stop_requested()) return;
            // The model sends its arguments as JSON inside a string. If they are missing, do not
            // parse or are not an object, the tool still runs, with an empty object, so that the
            // call is answered.
            json arguments = json::object();
            if (const auto given = call.find("arguments"); given != call.end() && given->is_string()) {
                std::optional<json> parsed = tryParseBoundedJSON(given->get<std::string>());
                if (parsed && parsed->is_object()) arguments = std::move(*parsed);
            }
            // The stop token goes along, so the tool can see a shutdown request while it is
            // running.
            auto [output, step] = tools_->run(textAt(call, "name"), arguments, stop);
            report(Event::toolStep(std::move(step)));
            // Record text may hold invalid bytes; the model gets an answer to every call all the same.
            send({{"type", "conversation.item.create"},
                  {"item",
                   {{"type", "function_call_output"},
                    {"call_id", textAt(call, "call_id")},
                    {"output", text::graphemePrefix(text::toValidUTF8(output), toolOutputCharacters)}}}});
        }
        // Sent once after all outputs: three calls give three outputs and a single request, so the
        // model answers with all the results in front of it.
        send({{"type", "response.create"}});
    });
}

}  // namespace zelt
