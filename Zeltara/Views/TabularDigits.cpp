/*
 * Registers the bundled digit fonts on first use and puts their family at the head of a font's
 * family list. The outcome of that first attempt is kept, so a failure is not retried.
 */
#include "Zeltara/Views/TabularDigits.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QtGlobal>

namespace zeltara::look {

bool loadTabularDigits() {
    static const bool loaded = [] {
        const QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/zelt/fonts"));
        bool found = false;
        for (const QString& name : fonts.entryList({QStringLiteral("InterTabular-*.otf")}, QDir::Files)) {
            const int id = QFontDatabase::addApplicationFont(fonts.filePath(name));
            // A negative id means the file did not load; one that loads but carries another family
            // does not count either.
            if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(QLatin1String(tabularFamily)))
                found = true;
        }
        if (!found) qWarning("The equal-width digit fonts are missing from %s", qPrintable(fonts.absolutePath()));
        return found;
    }();
    return loaded;
}

QFont tabularDigits(QFont font) {
    if (!loadTabularDigits()) return font;
    QStringList families = font.families();
    if (families.isEmpty()) families << font.family();
    // Removing the family first keeps a second call from listing it twice.
    families.removeAll(QLatin1String(tabularFamily));
    families.prepend(QLatin1String(tabularFamily));
    font.setFamilies(families);
    return font;
}

}  // namespace zeltara::look
