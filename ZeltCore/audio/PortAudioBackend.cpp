/*
 * Runs one PortAudio stream on the default devices and passes each of its buffers to a caller's
 * function. `open` picks the devices and the rate and prepares the format and the spare buffer;
 * `start` stores the function and sets the stream going; `close` ends it and allows another
 * `open`. The stream calls back on PortAudio's own thread, which reads the members set by `open`
 * and `start`, so these are in place before the stream starts. One process-wide lock covers
 * starting and ending the library.
 */
#include "ZeltCore/audio/PortAudioBackend.hpp"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <portaudio.h>

#include <cmath>
#include <mutex>

#include "ZeltCore/audio/AudioError.hpp"
#include "ZeltCore/audio/NullAudioBackend.hpp"

namespace zelt {

namespace {

constexpr double preferredRate = 48000;

// These replace the libraries' default printing handlers; the odd parameter lists are the ones
// ALSA and JACK require.
void quietALSA(const char*, int, const char*, int, const char*, ...) {}
void quietJACK(const char*) {}

// PortAudio's initialisation is counted by PortAudio itself but must not run on two threads at once.
std::mutex& portAudioLock() {
    // A local static is constructed on first use, and the language makes that safe when several
    // threads arrive at once.
    static std::mutex lock;
    return lock;
}

std::string failure(const char* what, PaError error) { return std::string(what) + ": " + Pa_GetErrorText(error); }

PaStreamParameters parameters(PaDeviceIndex device, bool input) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    PaStreamParameters p{};
    p.device = device;
    p.channelCount = 1;
    p.sampleFormat = paFloat32;
    // Without device information, 20 ms is suggested instead of the device's own low latency.
    p.suggestedLatency = info ? (input ? info->defaultLowInputLatency : info->defaultLowOutputLatency) : 0.02;
    return p;
}

// A default device counts only if it has at least one channel in the wanted direction.
bool usable(PaDeviceIndex device, bool input) {
    if (device == paNoDevice) return false;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    return info && (input ? info->maxInputChannels : info->maxOutputChannels) > 0;
}

}  // namespace

PortAudioBackend::PortAudioBackend() {
    std::lock_guard lock(portAudioLock());
    static std::once_flag silenced;
    std::call_once(silenced, [] {
        snd_lib_error_set_handler(quietALSA);
        jack_set_error_function(quietJACK);
        jack_set_info_function(quietJACK);
    });
    // When this throws, the destructor does not run, so `Pa_Terminate` is called only for an
    // initialisation that succeeded.
    if (const PaError error = Pa_Initialize(); error != paNoError) {
        throw AudioError(failure("The sound system could not be started", error));
    }
}

PortAudioBackend::~PortAudioBackend() {
    // The stream has to be gone before the library that owns it is terminated.
    close();
    std::lock_guard lock(portAudioLock());
    Pa_Terminate();
}

std::unique_ptr<AudioBackend> PortAudioBackend::openDefault() {
    try {
        auto backend = std::make_unique<PortAudioBackend>();
        // With no devices the backend is destroyed on leaving the block, which balances its
        // initialisation before the silent one takes over.
        if (backend->deviceCount() > 0) return backend;
    } catch (const AudioError&) {
        // No sound system at all: the same as no device.
    }
    return std::make_unique<NullAudioBackend>();
}

// PortAudio gives a negative error code on failure, which reads here as no devices.
int PortAudioBackend::deviceCount() const { return std::max(0, static_cast<int>(Pa_GetDeviceCount())); }

bool PortAudioBackend::hasInput() const { return usable(Pa_GetDefaultInputDevice(), true); }

AudioStreamFormat PortAudioBackend::open(bool input) {
    close();
    const PaDeviceIndex inDevice = Pa_GetDefaultInputDevice();
    const PaDeviceIndex outDevice = Pa_GetDefaultOutputDevice();
    if (input && !usable(inDevice, true)) throw AudioError(AudioError::noMicrophone);
    // A missing speaker is tolerated as long as there is an input: the stream then only captures.
    const bool output = usable(outDevice, false);
    if (!input && !output) throw AudioError("No sound output device is available.");

    const auto openStream = [this](PaStream** stream, const PaStreamParameters* in, const PaStreamParameters* out,
                                   double rate) {
        return Pa_OpenStream(
            stream, in, out, rate, static_cast<unsigned long>(std::lround(rate / 100)), paNoFlag,
            [](const void* inBuffer, void* outBuffer, unsigned long count, const PaStreamCallbackTimeInfo*,
               PaStreamCallbackFlags, void* self) -> int {
                auto* backend = static_cast<PortAudioBackend*>(self);
                // A stream without output passes a null buffer. `process_` still gets a place to
                // write, and what lands there is discarded.
                float* target = outBuffer ? static_cast<float*>(outBuffer) : backend->spareOutput_.data();
                if (count > backend->format_.framesPerBuffer) return paContinue;  // never with a fixed buffer size
                backend->process_(static_cast<const float*>(inBuffer), target, count);
                return paContinue;
            },
            this);
    };
    PaStreamParameters in = input ? parameters(inDevice, true) : PaStreamParameters{};
    PaStreamParameters out = output ? parameters(outDevice, false) : PaStreamParameters{};
    const PaStreamParameters* inP = input ? &in : nullptr;
    const PaStreamParameters* outP = output ? &out : nullptr;

    // 48 kHz first; a device that refuses it gets its own default rate. (Asking PortAudio
    // whether a format is supported first costs as much as opening the stream.)
    double rate = preferredRate;
    PaStream* stream = nullptr;
    PaError error = openStream(&stream, inP, outP, rate);
    if (error != paNoError) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(input ? inDevice : outDevice);
        // A second attempt makes sense only at a different rate. With an input, its default rate
        // decides for both directions.
        if (info && info->defaultSampleRate != preferredRate) {
            rate = info->defaultSampleRate;
            error = openStream(&stream, inP, outP, rate);
        }
    }
    if (error != paNoError) throw AudioError(failure("The sound device could not be opened", error));
    // The same rounding as in `openStream`, so the format and the spare buffer match the size the
    // callback gets.
    const auto frames = static_cast<unsigned long>(std::lround(rate / 100));
    stream_ = stream;
    format_ = {.sampleRate = rate, .framesPerBuffer = frames, .input = input, .output = output};
    spareOutput_.assign(frames, 0.0f);
    return format_;
}

void PortAudioBackend::start(Process process) {
    if (!stream_ || running_) return;
    // Stored before the stream starts, because the callback may run before `Pa_StartStream`
    // returns.
    process_ = std::move(process);
    if (const PaError error = Pa_StartStream(static_cast<PaStream*>(stream_)); error != paNoError) {
        throw AudioError(failure("The sound device could not be started", error));
    }
    running_ = true;
}

void PortAudioBackend::close() {
    // With no stream there is nothing to do, so repeated calls are harmless and both `open` and
    // the destructor can call this first.
    if (!stream_) return;
    auto* stream = static_cast<PaStream*>(stream_);
    // Abort rather than stop: what is still queued for the speaker is not worth waiting for.
    if (running_) Pa_AbortStream(stream);
    Pa_CloseStream(stream);
    stream_ = nullptr;
    running_ = false;
}

}  // namespace zelt
