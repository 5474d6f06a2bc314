#pragma once

#include "ZeltCore/util/Error.hpp"

namespace zelt {

// Audio that cannot start: no microphone, a device that refuses the stream, a demo file that
// is not voice audio. The text is shown after "Could not start audio: ".
class AudioError final : public Error {
public:
    using Error::Error;

    static constexpr const char* noMicrophone = "No microphone is available.";
};

}  // namespace zelt
