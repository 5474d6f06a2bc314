// The realtime service's side of one spoken turn, for the application's "-voiceDemo" launch
// argument (scripts/voice-demo): writes a demo file of synthetic speech, prints the address the
// application is to use ("Zelt_OPENAI_BASE_URL"), then plays the service through one turn: the
// session is configured, the demo's speech is heard and transcribed, the assistant searches the
// records (the application runs the tool on its library) and answers aloud. It prints each step
// and ends when the application closes the connection. Exits 1 when a step did not happen.
//
//   zelt_voice_demo_server DEMO.wav

#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "ZeltCore/util/Base64.hpp"
#include "tests/support/FakeRealtimeServer.hpp"
#include "tests/support/SyntheticSpeech.hpp"

namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

json event(const std::string& type, json fields = json::object()) {
    fields["type"] = type;
    return fields;
}

int fail(const std::string& step) {
    std::cerr << "voice demo: " << step << " did not happen\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: zelt_voice_demo_server DEMO.wav\n";
        return 2;
    }
    std::ofstream(argv[1], std::ios::binary)
        << zelt::test::voiceWaveFile(zelt::test::pcm16(zelt::test::syntheticSpeech(24000, 2.5)));
    zelt::test::FakeRealtimeServer server;
    server.wait = 60s;
    std::cout << server.baseURL() << std::endl;

    if (!server.waitForConnections(1)) return fail("the connection");
    std::cout << "connected" << std::endl;
    server.send(event("session.created"));
    if (server.waitFor("session.update").is_null()) return fail("the session's configuration");
    server.send(event("session.updated"));
    std::cout << "session configured" << std::endl;

    // A second of the demo's speech, then the service hears the turn end.
    if (server.waitFor("input_audio_buffer.append", 10).is_null()) return fail("the demo's audio");
    std::cout << "heard " << server.receivedOfType("input_audio_buffer.append").size() << " chunks of speech" << std::endl;
    server.send(event("input_audio_buffer.speech_started"));
    std::this_thread::sleep_for(600ms);
    server.send(event("input_audio_buffer.speech_stopped"));
    server.send(event("input_audio_buffer.committed", {{"item_id", "demo-user"}}));
    const std::string question = "How has my cholesterol changed?";
    server.send(event("conversation.item.input_audio_transcription.delta", {{"item_id", "demo-user"}, {"delta", "How has my"}}));
    server.send(event("conversation.item.input_audio_transcription.completed",
                      {{"item_id", "demo-user"}, {"transcript", question}}));
    server.send(event("response.created"));
    server.send(event("response.done",
                      {{"response",
                        {{"status", "completed"},
                         {"output",
                          {{{"type", "function_call"}, {"name", "search_records"},
                            {"arguments", R"({"query": "cholesterol"})"}, {"call_id", "demo-call"}}}}}}}));
    std::cout << "transcript: " << question << std::endl;

    const json output = server.waitFor("conversation.item.create");
    if (output.is_null()) return fail("the tool's output");
    const std::string result = output["item"].value("output", std::string());
    std::cout << "search_records gave " << result.size() << " bytes: " << result.substr(0, 160) << "…" << std::endl;
    if (server.waitFor("response.create").is_null()) return fail("the next response");

    server.send(event("response.created"));
    const std::string answer =
        "Your LDL cholesterol has come down since 2022; the lipid panels in your records show the trend.";
    server.send(event("response.output_audio_transcript.delta", {{"item_id", "demo-answer"}, {"delta", "Your LDL cholesterol "}}));
    const std::string speech = zelt::test::pcm16(zelt::test::syntheticSpeech(24000, 3.0, 7));
    // As the service does, faster than it plays: the application queues it and speaks for 3 s.
    for (std::size_t at = 0; at < speech.size(); at += 9600) {
        server.send(event("response.output_audio.delta",
                          {{"item_id", "demo-answer"}, {"delta", zelt::base64Encode(speech.substr(at, 9600))}}));
        std::this_thread::sleep_for(20ms);
    }
    server.send(event("response.output_audio_transcript.done", {{"item_id", "demo-answer"}, {"transcript", answer}}));
    server.send(event("response.done", {{"response", {{"status", "completed"}, {"output", json::array()}}}}));
    std::cout << "answer: " << answer << std::endl;

    if (!server.waitForEnd()) return fail("the end of the conversation");
    std::cout << "conversation ended" << std::endl;
    return 0;
}
