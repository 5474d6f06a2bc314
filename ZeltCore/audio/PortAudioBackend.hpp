#pragma once

#include <memory>
#include <vector>

#include "ZeltCore/audio/AudioBackend.hpp"

namespace zelt {

// The system's sound devices through PortAudio: one full-duplex stream on the default input
// and output devices, mono, 32-bit float, 10 ms buffers, at 48 kHz where the devices take it
// (else the input's default rate). PortAudio's ALSA and JACK libraries print pages of notes
// about devices they probe; they are silenced before the first initialisation.
//
// Threads: as AudioBackend. PortAudio's initialisation and termination are counted and
// serialised across every backend of the process.
class PortAudioBackend final : public AudioBackend {
public:
    // Initialises PortAudio. Throws AudioError.
    PortAudioBackend();
    ~PortAudioBackend() override;

    // A PortAudio backend when PortAudio finds any device, else a NullAudioBackend without a
    // microphone (the voice demo still runs, a spoken conversation reports no microphone).
    // Never throws. Slow (devices are probed): call it off the user interface's thread.
    static std::unique_ptr<AudioBackend> openDefault();

    int deviceCount() const;
    bool hasInput() const override;
    AudioStreamFormat open(bool input) override;
    void start(Process process) override;
    void close() override;

private:
    void* stream_ = nullptr;  // PaStream
    AudioStreamFormat format_;
    Process process_;
    std::vector<float> spareOutput_;  // played into when there is no output device
    bool running_ = false;
};

}  // namespace zelt
