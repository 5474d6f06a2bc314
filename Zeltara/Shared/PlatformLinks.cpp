/*
 * Picks the command that opens a desktop's sound settings by matching the names the desktop gives
 * itself against a fixed table, and asking the caller's `installed` about each match. Nothing is
 * started here and no environment is read.
 */
#include "Zeltara/Shared/PlatformLinks.hpp"

#include <array>

#include "ZeltCore/util/Text.hpp"

namespace zeltara::platformLinks {

const char* const soundSettingsExplanation =
    "Choose and unmute the microphone in your desktop's sound settings (or in PulseAudio Volume Control).";

namespace {

struct Candidate {
    std::string_view desktop;  // as XDG_CURRENT_DESKTOP names it, in upper case; empty: any
    Command command;
};

const std::array<Candidate, 6>& candidates() {
    // Order counts between rows of one desktop: for KDE, systemsettings is asked about before
    // systemsettings5.
    static const std::array<Candidate, 6> all{{
        {"GNOME", {"gnome-control-center", {"sound"}}},
        {"UNITY", {"gnome-control-center", {"sound"}}},
        {"KDE", {"systemsettings", {"kcm_pulseaudio"}}},
        {"KDE", {"systemsettings5", {"kcm_pulseaudio"}}},
        {"X-CINNAMON", {"cinnamon-settings", {"sound"}}},
        {"", {"pavucontrol", {}}},
    }};
    return all;
}

}  // namespace

std::optional<Command> soundSettingsCommand(std::string_view desktop,
                                            const std::function<bool(const std::string& program)>& installed) {
    std::vector<std::string> names;
    // Splits at each ":", so "ubuntu:GNOME" gives "UBUNTU", which no row has, then "GNOME", which
    // finds the first row. Without a colon the whole rest is one name, and the emptied view ends
    // the loop.
    while (!desktop.empty()) {
        const std::size_t colon = desktop.find(':');
        names.push_back(zelt::text::upper(zelt::text::trim(desktop.substr(0, colon))));
        desktop = colon == std::string_view::npos ? std::string_view() : desktop.substr(colon + 1);
    }
    // The desktop's own page first, in the order the desktop names itself; then any mixer.
    for (const std::string& name : names) {
        for (const Candidate& candidate : candidates()) {
            if (candidate.desktop == name && installed(candidate.command.program)) return candidate.command;
        }
    }
    for (const Candidate& candidate : candidates()) {
        if (candidate.desktop.empty() && installed(candidate.command.program)) return candidate.command;
    }
    return std::nullopt;
}

}  // namespace zeltara::platformLinks
