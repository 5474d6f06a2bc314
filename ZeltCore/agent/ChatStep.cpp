#include "ZeltCore/agent/ChatStep.hpp"

#include <nlohmann/json.hpp>

#include "ZeltCore/util/JSONObjectReader.hpp"
#include "ZeltCore/util/JSONObjectWriter.hpp"
#include "ZeltCore/util/UUID.hpp"

namespace zelt {

ChatStep::ChatStep(std::string tool, std::string summary, std::string detail, std::string resultPreview,
                   std::optional<ChatChart> chart)
    : id(uuid::random()),
      tool(std::move(tool)),
      summary(std::move(summary)),
      detail(std::move(detail)),
      resultPreview(std::move(resultPreview)),
      chart(std::move(chart)) {}

nlohmann::json ChatStep::toJSON() const {
    JSONObjectWriter writer;
    writer.set("id", id).set("tool", tool).set("summary", summary).set("detail", detail);
    writer.set("result_preview", resultPreview);
    if (chart) writer.set("chart", chart->toJSON());
    return writer.take();
}

ChatStep ChatStep::fromJSON(const nlohmann::json& value) {
    const JSONObjectReader reader(value);
    ChatStep step;
    const std::optional<std::string> id = uuid::canonical(reader.text("id"));
    if (!id) throw JSONDecodeError("expected a UUID");
    step.id = *id;
    step.tool = reader.text("tool");
    step.summary = reader.text("summary");
    step.detail = reader.text("detail");
    step.resultPreview = reader.text("result_preview");
    if (const nlohmann::json* chart = reader.find("chart")) step.chart = ChatChart::fromJSON(*chart);
    return step;
}

}  // namespace zelt
