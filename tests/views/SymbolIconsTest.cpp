#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include "Zeltara/Measurements/LabCategory.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

using namespace zeltara;

namespace {

QString qt(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The names of the icons a theme folder holds, in any of the icon folders of the system.
QSet<QString> installedIcons(const QString& theme) {
    QStringList roots = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        roots << dir + QStringLiteral("/icons");
    QSet<QString> names;
    for (const QString& root : roots) {
        QDirIterator files(root + u'/' + theme, {QStringLiteral("*.svg"), QStringLiteral("*.png")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) names.insert(QFileInfo(files.next()).completeBaseName());
    }
    return names;
}

// Symbols the screens name through their data rather than in a call of the icon functions.
constexpr std::string_view namedInData[] = {
    // the sidebar's screens
    "square.grid.2x2",
    "bubble.left.and.text.bubble.right",
    "calendar.day.timeline.left",
    "doc.text",
    "magnifyingglass",
    "chart.xyaxis.line",
    "figure.walk",
    "cross.case",
    "rotate.3d",
    "tray.and.arrow.down",
    // flag badges, status banners, bulk actions, the data-quality review, menus and toolbars
    "arrow.up",
    "arrow.down",
    "exclamationmark",
    "person.2",
    "eye.slash",
    "eye",
    "square.on.square",
    "questionmark.folder",
    "exclamationmark.triangle",
    "lock",
    "info.circle",
    "envelope",
    "paperclip",
    "person.2.fill",
    "checkmark.seal",
    "checkmark.circle",
    "sparkles",
    "trash",
    "tag",
    "ruler",
    "arrow.left.arrow.right",
    "calendar.badge.minus",
    "eye.trianglebadge.exclamationmark",
    "person.crop.circle.badge.questionmark",
    "questionmark.circle",
    "lock.doc",
    "doc.text.magnifyingglass",
    "gearshape",
    "folder",
    "arrow.up.forward.app",
    "list.bullet.rectangle",
    "text.viewfinder",
    "doc",
    "doc.richtext",
    "square.and.pencil",
    "waveform",
    "arrow.clockwise",
    "sidebar.left",
    "square.and.arrow.up",
    "square.and.arrow.down",
    "lock.shield",
    "checkmark.shield",
    "checkmark.shield.fill",
    "xmark",
    "doc.on.doc",
    "stop.fill",
    "play.fill",
    "key",
    "heart.text.square",
    "pills",
    "xray",
    "calendar",
};

// Every symbol name written in a call of the icon helpers anywhere in the application's source.
QSet<QString> symbolsCalledInSource() {
    static const QRegularExpression call(QStringLiteral(
        R"re((?:symbols::(?:icon|tinted|tintedIcon)|iconLabel|iconButton|EmptyStateView)\(\s*"([a-z0-9.]+)")re"));
    QSet<QString> found;
    QDirIterator files(QStringLiteral(ZELT_SOURCE_DIR "/Zeltara"), {QStringLiteral("*.cpp"), QStringLiteral("*.hpp")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = call.globalMatch(text); match.hasNext();) found.insert(match.next().captured(1));
    }
    return found;
}

// A table entry naming an icon the theme lacks shows a blank; both appearances are checked.
TEST(SymbolIcons, EveryEntryIsAnInstalledBreezeIcon) {
    for (const QString& theme : {QStringLiteral("breeze"), QStringLiteral("breeze-dark")}) {
        const QSet<QString> installed = installedIcons(theme);
        ASSERT_FALSE(installed.isEmpty()) << "no " << theme.toStdString() << " icons installed";
        for (const symbols::Entry& entry : symbols::table())
            EXPECT_TRUE(installed.contains(qt(entry.themeIcon)))
                << entry.symbol << " -> " << entry.themeIcon << " in " << theme.toStdString();
    }
    for (const symbols::Entry& entry : symbols::table()) {
        EXPECT_FALSE(symbols::icon(entry.symbol).isNull()) << entry.symbol;
        EXPECT_FALSE(symbols::tinted(entry.symbol, 12, Qt::red).isNull()) << entry.symbol;
    }
}

TEST(SymbolIcons, EverySymbolTheScreensNameIsInTheTable) {
    QSet<QString> named = symbolsCalledInSource();
    EXPECT_GT(named.size(), 20) << "the source scan found too few calls: has the source moved?";
    for (std::string_view symbol : namedInData) named.insert(qt(symbol));
    for (const LabCategory& category : LabCategory::allCases()) named.insert(qt(category.icon()));
    for (const QString& symbol : named) EXPECT_TRUE(symbols::known(symbol.toStdString())) << symbol.toStdString();
}

// A picture stands for one kind of thing: the vaccination card's syringe is not the reminder's
// bell, nor any other symbol's picture.
TEST(SymbolIcons, TheSyringeHasAPictureOfItsOwn) {
    for (const symbols::Entry& entry : symbols::table()) {
        if (entry.symbol == std::string_view("syringe")) continue;
        EXPECT_NE(qt(entry.themeIcon), symbols::themeName("syringe")) << entry.symbol;
    }
}

TEST(SymbolIcons, UnknownSymbolFallsBackToTheInformationIcon) {
    EXPECT_FALSE(symbols::known("no.such.symbol"));
    EXPECT_EQ(symbols::themeName("no.such.symbol"), QStringLiteral("emblem-information"));
    EXPECT_FALSE(symbols::icon("no.such.symbol").isNull());
}

// A tinted icon is one colour wherever it is drawn, and keeps the icon's shape.
TEST(SymbolIcons, TintedIconIsOneColourInTheIconsShape) {
    const QImage image = symbols::tinted("tag", 32, QColor(0, 128, 255)).toImage();
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0) continue;
            ++opaque;
            if (pixel.alpha() < 255) continue;  // edges: the colour scaled by its coverage
            EXPECT_EQ(pixel.rgb() & 0xFFFFFF, QColor(0, 128, 255).rgb() & 0xFFFFFF) << x << "," << y;
        }
    }
    EXPECT_GT(opaque, 20);
    EXPECT_LT(opaque, 32 * 32);
}

}  // namespace

// The theme has no zoom magnifiers: they are drawn, the minus across the lens and the plus
// with its upright stroke too, in the ink of the theme's own magnifying glass.
TEST(SymbolIcons, ZoomMagnifiersCarryTheirSignInTheLens) {
    const QImage plus = symbols::icon("plus.magnifyingglass").pixmap(32, 32).toImage();
    const QImage minus = symbols::icon("minus.magnifyingglass").pixmap(32, 32).toImage();
    const QPoint centre(13, 13);      // the lens centre on the 16-point grid, doubled
    const QPoint upright(13, 10);     // on the plus's upright stroke, inside the lens
    const QPoint handle(23, 23);
    EXPECT_EQ(plus.pixelColor(centre).alpha(), 255);
    EXPECT_EQ(minus.pixelColor(centre).alpha(), 255);
    EXPECT_GT(plus.pixelColor(upright).alpha(), 200);
    EXPECT_EQ(minus.pixelColor(upright).alpha(), 0);
    EXPECT_GT(plus.pixelColor(handle).alpha(), 200);
    const QColor ink = plus.pixelColor(centre);
    EXPECT_EQ(ink.rgb(), minus.pixelColor(centre).rgb());
}
