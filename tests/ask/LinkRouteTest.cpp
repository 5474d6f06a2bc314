/*
 * Compares the route routeLink gives each address, as a whole, with the expected kind, document
 * and page. The scheme decides first: a document link, an address that goes outside, or the
 * default route for the rest.
 */
#include <gtest/gtest.h>

#include "Zeltara/Ask/LinkRoute.hpp"

namespace zeltara::ask {
namespace {

using Kind = LinkRoute::Kind;

struct RouteCase {
    const char* url;
    LinkRoute route;
};

TEST(LinkRoute, DocumentLinksOpenTheirPageAndOnlyWebAndMailGoOut) {
    // A page that is not a positive number is dropped, and the document is still routed. "%2B2"
    // decodes to "+2" and reads as 2, the first of two pages counts, and schemes must match in
    // case.
    const std::vector<RouteCase> cases = {
        {"zelt://doc/0123456789abcdef?page=4", {Kind::document, "0123456789abcdef", 4}},
        {"quorbel://doc/0123456789abcdef?page=4", {Kind::document, "0123456789abcdef", 4}},
        {"zelt://doc/0123456789abcdef", {Kind::document, "0123456789abcdef", std::nullopt}},
        {"zelt://doc/0123456789abcdef?page=four", {Kind::document, "0123456789abcdef", std::nullopt}},
        {"zelt://doc/0123456789abcdef?page=%2B2", {Kind::document, "0123456789abcdef", 2}},
        {"zelt://doc/abc?page=3&page=7", {Kind::document, "abc", 3}},
        {"zelt://doc/abc?page=0", {Kind::document, "abc", std::nullopt}},
        {"zelt://doc/abc?page=-5", {Kind::document, "abc", std::nullopt}},
        {"zelt://doc/folder/abc", {Kind::document, "abc", std::nullopt}},
        {"zelt://page/abc", {}},
        {"ZELT://doc/abc", {}},
        {"https://example.org/a", {Kind::external, "", std::nullopt}},
        {"http://example.org", {Kind::external, "", std::nullopt}},
        {"mailto:doctor@example.org", {Kind::external, "", std::nullopt}},
        {"file:///etc/passwd", {}},
        {"javascript:alert(1)", {}},
        {"smb://server/share", {}},
        {"relative/path", {}},
        {"", {}},
    };
    for (const RouteCase& c : cases) EXPECT_EQ(routeLink(c.url), c.route) << c.url;
}

}  // namespace
}  // namespace zeltara::ask
