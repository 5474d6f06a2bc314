/*
 * Words the failures that concern the API key or its access as one message for the user, and
 * returns nothing for other errors so that the caller can tell them apart.
 */
#include "Zeltara/Model/RefusalText.hpp"

#include "ZeltCore/processing/OpenAIError.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara {

std::optional<std::string> refusalText(const zelt::OpenAIError& error, std::string_view stopped) {
    const std::string status = " (HTTP " + zelt::numbers::integer(error.status()) + ")";
    std::string what;
    bool models = false;
    if (error.quotaUsedUp()) {
        what = "The quota of your OpenAI API key is used up" + status + ".";
    } else if (error.refusesKey()) {
        what = "The model service refused your OpenAI API key" + status + ".";
    } else if (error.deniesAccess()) {
        // The service's own sentence says more than a guess at its reason would.
        what = "The model service refused the request" + status + ": " +
               zelt::text::trim(zelt::text::graphemePrefix(*error.serviceMessage(), 500));
        // The next sentence follows directly, so a service message without closing punctuation,
        // perhaps cut at 500 graphemes, gets a full stop.
        if (!what.ends_with('.') && !what.ends_with('!') && !what.ends_with('?')) what += '.';
        models = true;
    } else {
        return std::nullopt;
    }
    const std::string where = std::string(models ? "key and the models are set" : "key is set") + " in Settings \u2192 OpenAI.";
    // With "Processing stopped" and a refused key the text ends "(HTTP 401). Processing stopped;
    // the key is set in Settings → OpenAI."
    if (stopped.empty()) return what + " The " + where;
    return what + " " + std::string(stopped) + "; the " + where;
}

}  // namespace zeltara
