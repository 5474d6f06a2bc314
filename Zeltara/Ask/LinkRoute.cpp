/*
 * Sorts a link into document, external or none by checking its scheme first, then its host and
 * path. Whatever fails a check falls out early as the default route, which opens nothing.
 */
#include "Zeltara/Ask/LinkRoute.hpp"

#include <QUrl>
#include <QUrlQuery>

#include "Zeltara/Ask/AnswerText.hpp"

namespace zeltara::ask {

LinkRoute routeLink(std::string_view url) {
    const QUrl parsed(QString::fromUtf8(url.data(), qsizetype(url.size())), QUrl::StrictMode);
    if (!parsed.isValid()) return {};
    const QString scheme = parsed.scheme();
    // The document schemes are compared exactly as written; the parser lowers the case.
    const std::string_view written = url.substr(0, url.find(':'));
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return parsed.host().isEmpty() ? LinkRoute{} : LinkRoute{LinkRoute::Kind::external, {}, {}};
    }
    if (scheme == QLatin1String("mailto")) return {LinkRoute::Kind::external, {}, {}};
    if (written != "zelt" && written != "quorbel") return {};
    if (parsed.host() != QLatin1String("doc")) return {};
    // "/a/42" gives "42"; a path ending in a slash gives an empty id and so no route.
    const QString id = parsed.path().section(QLatin1Char('/'), -1);
    if (id.isEmpty()) return {};
    LinkRoute route{LinkRoute::Kind::document, id.toStdString(), {}};
    const QUrlQuery query(parsed);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name != QLatin1String("page")) continue;
        route.page = pageNumber(value.toStdString());
        // The first "page" item decides, even when a later one would differ.
        break;
    }
    return route;
}

}  // namespace zeltara::ask
