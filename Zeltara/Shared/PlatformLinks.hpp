#pragma once

// The desktop's own settings pages, where the system keeps a setting that Zelt cannot change
// itself (the microphone). The choice of program is a plain function of the desktop's name and
// the installed programs; starting it (PlatformLinksLaunch.cpp, in ZeltaraSharedQt) needs Qt.
// Main thread only; starting a program never waits for it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltara::platformLinks {

struct Command {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const Command&) const = default;
};

// Where the microphone is chosen when no settings program is found.
extern const char* const soundSettingsExplanation;

// The sound settings of the desktop named by `desktop` (XDG_CURRENT_DESKTOP: names separated
// by ":"), else a mixer that works on any desktop; none when no such program is installed.
std::optional<Command> soundSettingsCommand(std::string_view desktop,
                                            const std::function<bool(const std::string& program)>& installed);

// Starts the sound settings; false when there is none to start (then show the explanation).
bool openSoundSettings();

}  // namespace zeltara::platformLinks
