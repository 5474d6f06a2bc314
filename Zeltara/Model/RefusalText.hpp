#pragma once

// How a failure that every later request of the key would share is told, wherever it ends
// the work: processing's banner and log, and Ask's answer.

#include <optional>
#include <string>
#include <string_view>

namespace zelt {
class OpenAIError;
}

namespace zeltara {

// For a used-up quota, a refused key, or a 403 whose reason the service gives (then its own
// message, such as no access to the model): what happened with its HTTP status, what
// `stopped` ("Processing stopped"; empty when nothing further stopped), and where the key and
// the models are set. None for any other failure.
std::optional<std::string> refusalText(const zelt::OpenAIError& error, std::string_view stopped);

}  // namespace zeltara
