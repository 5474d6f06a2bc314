#pragma once

#include "Zeltara/Shared/Color.hpp"

namespace zeltara {

// The colours the screens name besides the series colours, and the shades the application
// palette is built from: one table, light and dark.
enum class SystemColor {
    accent,
    red,
    orange,
    green,
    blue,
    yellow,
    teal,  // tags
    purple,
    text,
    secondaryText,
    tertiaryText,
    windowBackground,
    secondaryBackground,  // cards, tiles and fields on the window background
    separator,
    sidebar,
    barBackground,  // the sidebar's bottom bar
    // The palette's shades for the widget style: lists and text fields, their alternate rows,
    // buttons, and the bevels.
    contentBackground,
    alternateContentBackground,
    controlBackground,
    lightShade,
    midlightShade,
    midShade,
    darkShade,
};

// The light and dark values of a system colour.
Color systemColor(SystemColor color);

}  // namespace zeltara
