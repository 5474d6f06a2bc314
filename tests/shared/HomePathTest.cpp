/*
 * Checks that a path under the home folder is shown with a tilde and that other paths are shown
 * unchanged.
 */
#include <gtest/gtest.h>

#include "Zeltara/Shared/HomePath.hpp"

using namespace zeltara;

// A folder whose name only begins like the home folder's is not inside it.
TEST(HomePath, TildeOnlyForWhatLiesUnderTheHomeFolder) {
    // A trailing slash on the home folder makes no difference. The path with ".." begins with the
    // home folder but leads to /home/adam, so it stays whole, and a home of "/" shortens nothing.
    const struct {
        const char* path;
        const char* home;
        const char* shown;
    } cases[] = {
        {"/home/eva/.config/Zelt/settings.json", "/home/eva", "~/.config/Zelt/settings.json"},
        {"/home/eva/.config/Zelt/settings.json", "/home/eva/", "~/.config/Zelt/settings.json"},
        {"/home/eva", "/home/eva", "~"},
        {"/home/evangeline/settings.json", "/home/eva", "/home/evangeline/settings.json"},
        {"/srv/config/Zelt/settings.json", "/home/eva", "/srv/config/Zelt/settings.json"},
        {"/home/eva/../adam/settings.json", "/home/eva", "/home/eva/../adam/settings.json"},
        {"/etc/Zelt/settings.json", "/", "/etc/Zelt/settings.json"},
    };
    for (const auto& c : cases) EXPECT_EQ(homeRelativePath(c.path, c.home), c.shown) << c.path << " in " << c.home;
}
