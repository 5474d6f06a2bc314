#include "Zeltara/Shared/PlatformLinks.hpp"

#include <gtest/gtest.h>

#include <set>

namespace zeltara::platformLinks {
namespace {

TEST(PlatformLinks, TheSoundSettingsFollowTheDesktopAndWhatIsInstalled) {
    struct Row {
        const char* desktop;
        std::set<std::string> installed;
        std::optional<Command> expected;
    };
    const Command gnome{"gnome-control-center", {"sound"}};
    const Command plasma{"systemsettings", {"kcm_pulseaudio"}};
    const Command mixer{"pavucontrol", {}};
    const Row rows[] = {
        {"GNOME", {"gnome-control-center", "pavucontrol"}, gnome},
        // Desktops name themselves in a list, in any case; the first one with its page wins.
        {"ubuntu:GNOME", {"gnome-control-center"}, gnome},
        {"kde", {"systemsettings", "gnome-control-center"}, plasma},
        {"KDE", {"systemsettings5"}, Command{"systemsettings5", {"kcm_pulseaudio"}}},
        // The desktop's program is missing, or the desktop has none: the mixer.
        {"GNOME", {"pavucontrol"}, mixer},
        {"XFCE", {"pavucontrol", "gnome-control-center"}, mixer},
        {"", {"pavucontrol"}, mixer},
        // Nothing to start: the caller explains instead.
        {"XFCE", {"gnome-control-center"}, std::nullopt},
        {"", {}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.desktop);
        const auto command =
            soundSettingsCommand(row.desktop, [&](const std::string& program) { return row.installed.count(program) > 0; });
        EXPECT_EQ(command, row.expected);
    }
}

}  // namespace
}  // namespace zeltara::platformLinks
