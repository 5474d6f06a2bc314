/*
 * Builds a step from its parts under a new random id, so two steps with the same contents still
 * compare unequal.
 */
#include "ZeltCore/agent/ChatStep.hpp"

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

}  // namespace zelt
