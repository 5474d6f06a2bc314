#include <gtest/gtest.h>

#include <QIcon>
#include <QPixmap>

#include "Zeltara/Views/SymbolIcons.hpp"

namespace {

// Every symbol the views name finds its icon in the installed theme, also offscreen.
TEST(SymbolIcons, EveryMappedSymbolHasAnIcon) {
    for (const char* symbol : {"magnifyingglass", "xmark.circle.fill", "calendar", "calendar.badge.exclamationmark",
                               "photo", "exclamationmark.triangle.fill", "exclamationmark", "arrow.up", "arrow.down",
                               "chevron.right", "doc.on.doc", "square.and.arrow.up", "pills"}) {
        EXPECT_FALSE(zeltara::symbols::icon(symbol).isNull()) << symbol;
        EXPECT_FALSE(zeltara::symbols::tinted(symbol, 12, Qt::red).isNull()) << symbol;
    }
    EXPECT_EQ(zeltara::symbols::themeName("no.such.symbol"), QStringLiteral("emblem-information"));
}

}  // namespace
