#pragma once

#include <string>

namespace zelt {

struct Settings;

// The settings of one voice conversation.
struct RealtimeConfig {
    std::string model;               // the realtime model; travels in the URL
    std::string voice;               // the assistant's voice
    std::string transcriptionModel;  // transcribes the user's speech
    bool pushToTalk = false;         // the user holds a key to talk; no server speech detection
    bool textOnly = false;           // the model answers in text only

    bool operator==(const RealtimeConfig&) const = default;

    // From the user's settings; `textOnly` is false.
    static RealtimeConfig from(const Settings& settings);
};

}  // namespace zelt
