#include "ZeltCore/agent/ChatChart.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "ZeltCore/util/JSONObjectReader.hpp"
#include "ZeltCore/util/JSONObjectWriter.hpp"

namespace zelt {

namespace {

nlohmann::json pointJSON(const ChatChart::Point& point) {
    if (!std::isfinite(point.value)) throw ChatEncodeError();
    return JSONObjectWriter()
        .set("date", point.date)
        .set("value", point.value)
        .set("source", point.source)
        .set("doc_id", point.docID)
        .set("page", point.page)
        .take();
}

ChatChart::Point pointFromJSON(const nlohmann::json& value) {
    const JSONObjectReader reader(value);
    ChatChart::Point point;
    point.date = reader.text("date");
    point.value = reader.number("value");
    point.source = reader.optionalText("source");
    point.docID = reader.optionalText("doc_id");
    point.page = reader.optionalInteger("page");
    return point;
}

nlohmann::json seriesJSON(const ChatChart::Series& series) {
    nlohmann::json points = nlohmann::json::array();
    for (const ChatChart::Point& point : series.points) points.push_back(pointJSON(point));
    return JSONObjectWriter()
        .set("label", series.label)
        .set("unit", series.unit)
        .set("origin", series.origin)
        .set("points", points)
        .take();
}

ChatChart::Series seriesFromJSON(const nlohmann::json& value) {
    const JSONObjectReader reader(value);
    ChatChart::Series series;
    series.label = reader.text("label");
    series.unit = reader.text("unit");
    series.origin = reader.text("origin");
    series.points = reader.list("points", pointFromJSON);
    return series;
}

}  // namespace

nlohmann::json ChatChart::toJSON() const {
    nlohmann::json list = nlohmann::json::array();
    for (const Series& one : series) list.push_back(seriesJSON(one));
    return JSONObjectWriter().set("title", title).set("kind", kind).set("series", list).take();
}

ChatChart ChatChart::fromJSON(const nlohmann::json& value) {
    const JSONObjectReader reader(value);
    ChatChart chart;
    chart.title = reader.text("title");
    chart.kind = reader.text("kind");
    chart.series = reader.list("series", seriesFromJSON);
    return chart;
}

}  // namespace zelt
