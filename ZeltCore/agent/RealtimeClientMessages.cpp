// The messages the realtime client sends that do not depend on its state.
#include "ZeltCore/agent/RealtimeClient.hpp"

#include <nlohmann/json.hpp>

#include "ZeltCore/agent/ChatTools.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace {

using json = nlohmann::json;

// Works byte by byte, so a character of several UTF-8 bytes becomes one escape per byte: "é" (C3
// A9) gives "%C3%A9", and a space gives "%20".
std::string percentEncodedQueryValue(std::string_view value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        // std::isalnum is undefined for negative values, which a plain char may hold for bytes
        // from 0x80 up.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 && byte < 0x80) {
            out += c;
        } else if (c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

json pcmFormat() { return {{"type", "audio/pcm"}, {"rate", static_cast<int>(RealtimeClient::sampleRate)}}; }

}  // namespace

std::string RealtimeClient::url(const std::string& baseURL, const std::string& model) {
    std::string base = baseURL;
    while (base.ends_with('/')) base.pop_back();
    if (base.starts_with("https://")) base.replace(0, 5, "wss");
    else if (base.starts_with("http://")) base.replace(0, 4, "ws");
    return base + "/v1/realtime?model=" + percentEncodedQueryValue(model);
}

json RealtimeClient::sessionObject(const Config& config, const std::string& instructions) {
    // With push to talk this stays null and is sent as an explicit JSON null, not left out.
    json turnDetection = nullptr;
    if (!config.pushToTalk) {
        turnDetection = {{"type", "server_vad"}, {"create_response", true}, {"interrupt_response", true}};
    }
    return {
        {"type", "realtime"},
        {"instructions", instructions},
        {"output_modalities", json::array({config.textOnly ? "text" : "audio"})},
        {"audio",
         {{"input",
           {{"format", pcmFormat()},
            {"transcription", {{"model", config.transcriptionModel}}},
            {"turn_detection", std::move(turnDetection)}}},
          {"output", {{"format", pcmFormat()}, {"voice", config.voice}}}}},
        {"tools", ChatTools::realtimeDefinitions()},
        {"tool_choice", "auto"},
    };
}

// The content type must follow the role: the user's text goes out as "input_text", the assistant's
// as "output_text".
json RealtimeClient::messageCreate(bool user, const std::string& text) {
    return {{"type", "conversation.item.create"},
            {"item",
             {{"type", "message"},
              {"role", user ? "user" : "assistant"},
              {"content", {{{"type", user ? "input_text" : "output_text"}, {"text", text}}}}}}};
}

std::vector<json> RealtimeClient::historyMessages(const History& history) {
    std::vector<json> messages;
    // The comparison keeps the unsigned subtraction from wrapping on a short history. With three
    // entries more than `historyItems`, the loop starts at index 3.
    const std::size_t first = history.size() > historyItems ? history.size() - historyItems : 0;
    for (std::size_t i = first; i < history.size(); ++i) {
        const auto& [role, text] = history[i];
        // Empty entries are skipped after the window was chosen, so they still use up places in
        // it.
        if (text.empty()) continue;
        // Any role other than "user" is sent as the assistant's.
        messages.push_back(messageCreate(role == "user", text::graphemePrefix(text, historyCharacters)));
    }
    return messages;
}

}  // namespace zelt
