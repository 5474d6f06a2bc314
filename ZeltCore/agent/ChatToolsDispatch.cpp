/*
 * Carries out a tool call by name and packs the outcome twice: the full text for the model, and a
 * ChatStep with a summary, a detail and a shortened preview for the screen. The overload taking
 * JSON text parses it and passes the object on to the other, which reads the arguments, fills in
 * defaults and calls the matching tool. Missing or badly typed arguments fall back to defaults
 * instead of ending the call. For charts it also decides whether the chart is attached to the step
 * at all.
 */
#include "ZeltCore/agent/ChatTools.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "ZeltCore/agent/ToolText.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/util/BoundedJSON.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace {

using json = nlohmann::json;

// Counted in graphemes, not bytes, so the cut does not split a character.
constexpr std::size_t previewLength = 600;

// A JSON number without a fraction part that fits 64 bits; anything else gives nothing.
std::optional<std::int64_t> wholeNumber(const json& value) {
    // Must come before the signed test, because is_number_integer() is also true for unsigned
    // values. A value above INT64_MAX becomes INT64_MAX here instead of wrapping to a negative
    // number.
    if (value.is_number_unsigned())
        return static_cast<std::int64_t>(std::min<std::uint64_t>(value.get<std::uint64_t>(), INT64_MAX));
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The bound lies just under 2^63 (about 9.223e18), beyond which the cast would be
        // undefined. So 20.0 gives 20, while 20.5 gives nothing.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.2e18)
            return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

// "pages" of read_pages: integers, and other numbers truncated; everything else is dropped.
std::vector<std::int64_t> pageList(const json& arguments) {
    std::vector<std::int64_t> pages;
    const auto found = arguments.find("pages");
    if (found == arguments.end() || !found->is_array()) return pages;
    for (const json& element : *found) {
        if (element.is_number_float()) {
            const double number = std::trunc(element.get<double>());
            if (std::isfinite(number) && std::fabs(number) < 9.2e18) pages.push_back(static_cast<std::int64_t>(number));
        } else if (const std::optional<std::int64_t> whole = wholeNumber(element)) {
            pages.push_back(*whole);
        }
    }
    return pages;
}

std::vector<std::string> pageTexts(const std::vector<std::int64_t>& pages) {
    std::vector<std::string> texts;
    texts.reserve(pages.size());
    for (std::int64_t page : pages) texts.push_back(numbers::integer(page));
    return texts;
}

std::string seriesLine(const ChatChart::Series& series) {
    // Must come first: front(), back() and the dereferenced minimum and maximum below need at
    // least one point.
    if (series.points.empty()) return series.label + ": no data";
    // Least and most go by value, whereas the first, last and latest go by position and so rely on
    // the points being in date order. Values 5.4, 6.1, 5.8 give min 5.4, max 6.1, latest 5.8.
    const auto [least, most] = std::minmax_element(
        series.points.begin(), series.points.end(),
        [](const ChatChart::Point& a, const ChatChart::Point& b) { return a.value < b.value; });
    return series.label + " [" + series.unit + "] from " + series.origin + ": " +
           numbers::integer(static_cast<std::int64_t>(series.points.size())) + " points, " +
           series.points.front().date + " → " + series.points.back().date + ", min " + numbers::shortest(least->value) +
           ", max " + numbers::shortest(most->value) + ", latest " + numbers::shortest(series.points.back().value);
}

}  // namespace

std::pair<std::string, ChatStep> ChatTools::run(const std::string& name, const std::string& argumentsJSON,
                                                 std::stop_token stop) {
    std::optional<json> arguments = tryParseBoundedJSON(argumentsJSON);
    if (!arguments || !arguments->is_object()) arguments = json::object();
    return run(name, *arguments, std::move(stop));
}

std::pair<std::string, ChatStep> ChatTools::run(const std::string& name, const json& given, std::stop_token stop) {
    // The conditional yields a temporary object, and binding it to this reference keeps it alive
    // until the function returns. From here on the arguments are certain to be an object, so the
    // lookups below need no further check.
    const json& arguments = given.is_object() ? given : json::object();
    // The parameter `text` does not hide the namespace of that name, since only namespaces and
    // types are considered before "::". The same holds for the local `text` variables below.
    const auto step = [](const std::string& tool, std::string summary, std::string detail, const std::string& text,
                         std::optional<ChatChart> chart = std::nullopt) {
        return ChatStep(tool, std::move(summary), std::move(detail), text::graphemePrefix(text, previewLength),
                        std::move(chart));
    };

    if (name == "sql_query") {
        const std::string sql = toolText::textArgument(arguments, "sql").value_or("");
        std::string text = runSQL(sql, stop);
        return {text, step(name, "Queried the database", sql, text)};
    }
    if (name == "search_records") {
        const std::string query = toolText::textArgument(arguments, "query").value_or("");
        std::int64_t limit = 20;
        if (const auto found = arguments.find("limit"); found != arguments.end())
            limit = wholeNumber(*found).value_or(20);
        // search() uses the limit as given, so the range is enforced here: null or 20.5 becomes
        // 20, 0 becomes 1 and 500 becomes 50.
        std::string text = search(query, std::clamp<std::int64_t>(limit, 1, 50));
        return {text, step(name, "Searched: " + query, query, text)};
    }
    if (name == "read_pages") {
        const std::string id = toolText::textArgument(arguments, "doc_id").value_or("");
        const std::vector<std::int64_t> pages = pageList(arguments);
        const std::string language = toolText::textArgument(arguments, "language").value_or("en");
        // Stays the id when the document is not found, has no title or its title cannot be read.
        std::string label = id;
        std::string text;
        try {
            const std::vector<Row> rows = db_->query("SELECT title FROM documents WHERE id = ?", {id});
            if (!rows.empty()) label = rows.front().string("title").value_or(id);
            // Calls pagesText, which throws, rather than readPages, so that one handler covers
            // both the title lookup and the page read.
            text = pagesText(id, pages, language);
        } catch (const DatabaseError& error) {
            text = toolText::readFailure(error.errorDescription());
        }
        // For pages 2 and 3 the summary ends in " p.2,3" and the detail holds "[2, 3]"; with no
        // pages asked for, the summary has no page part and the detail shows "[]".
        std::string summary = "Read " + label;
        if (!pages.empty()) summary += " p." + text::join(pageTexts(pages), ",");
        std::string detail = id + " [" + text::join(pageTexts(pages), ", ") + "] " + language;
        return {text, step(name, std::move(summary), std::move(detail), text)};
    }
    if (name == "make_chart") {
        ChartResult result = makeChart(arguments, stop);
        std::vector<std::string> labels;
        std::vector<std::string> lines;
        bool anyPoint = false;
        for (const ChatChart::Series& series : result.chart.series) {
            labels.push_back(series.label);
            lines.push_back(seriesLine(series));
            anyPoint = anyPoint || !series.points.empty();
        }
        // A series whose read failed would be missing from a chart that looks whole: none is shown.
        const bool unread = !result.failures.empty();
        std::string text;
        std::string summary;
        // A failed read outranks points found in other series, so this test must stay ahead of
        // anyPoint.
        if (unread) {
            text =
                "Nothing was shown: a series of this chart could not be read, and the chart would look whole "
                "without it. Tell the user that the chart could not be made.";
            summary = "Chart not shown: " +
                      DatabaseError::inWords(result.failures.front()).value_or("the records could not be read.");
        } else if (anyPoint) {
            text = "Chart “" + result.chart.title + "” is now shown to the user under your answer.\n" +
                   text::join(lines, "\n");
            summary = "Charted: " + result.chart.title;
        } else {
            text =
                "No data found for this chart; nothing was shown. Check the measurement names (see the list in "
                "your instructions) or the SQL.";
            summary = "No data to chart";
        }
        // Added to whichever of the three texts was chosen, as are the failure messages after it;
        // the summary above names only the first failure.
        if (result.nonFiniteDropped > 0)
            text += "\n(Values left out because they were not finite numbers: " +
                    numbers::integer(result.nonFiniteDropped) + ".)";
        for (const std::string& failure : result.failures) text += "\n" + toolText::readFailure(failure);
        std::optional<ChatChart> chart;
        // Moved last, because the title is still needed for the text and summary above. Without a
        // chart the step still lists the labels that were asked for.
        if (anyPoint && !unread) chart = std::move(result.chart);
        return {text, step(name, std::move(summary), text::join(labels, ", "), text, std::move(chart))};
    }
    // A name that matches no tool is answered with a sentence too, so the model can go on with the
    // conversation.
    return {"Unknown tool " + name, ChatStep(name, "Unknown tool", "", "")};
}

}  // namespace zelt
