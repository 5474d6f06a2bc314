#pragma once

// A simulated room for the echo canceller: the assistant's voice is played through the
// playback path, reaches the microphone through a room response (a delay through both
// devices' buffers, the direct sound and a few reflections), maybe together with the user's
// own voice, and the microphone's buffers go through the capture path as the audio callback
// would hand them over.

#include <cstddef>

#include "ZeltCore/audio/CaptureProcessor.hpp"

namespace zelt::test {

struct EchoRoomSetup {
    double seconds = 8;
    bool assistant = true;  // the far end plays
    bool user = false;      // the near end speaks
    CaptureProcessorOptions capture;
    double deviceRate = 48000;
    std::size_t framesPerBuffer = 480;
    // Over the last this many seconds the levels are measured (the canceller has adapted).
    double measuredSeconds = 3;
};

struct EchoRoomResult {
    double microphoneRms = 0;  // what the microphone picked up
    double sentRms = 0;        // what would be sent
    double userRms = 0;        // the user's voice alone at the microphone
    // Echo return loss enhancement: how much quieter the sent audio is than the microphone, in dB.
    double erle() const;
};

EchoRoomResult runEchoRoom(const EchoRoomSetup& setup);

}  // namespace zelt::test
