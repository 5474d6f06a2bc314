#pragma once

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "ZeltCore/store/ReadFailures.hpp"
#include "ZeltCore/util/Cancelled.hpp"

namespace zeltara {

// How the work of a background job ended: with its value, with a failure's text, or by the
// user's Stop, which is no failure. The job hands it to its completion on the main thread,
// which then tells the three apart.
template <class T>
struct Attempt {
    std::optional<T> value;
    std::optional<std::string> failure;
    bool stopped = false;

    bool operator==(const Attempt&) const = default;
};

// The value `work` gives (std::monostate for work without one).
template <class Work>
using AttemptValue = std::conditional_t<std::is_void_v<std::invoke_result_t<Work&>>, std::monostate,
                                        std::invoke_result_t<Work&>>;

// Runs `work`; a thrown std::exception becomes the failure's text, a Cancelled the Stop.
template <class Work>
Attempt<AttemptValue<Work>> attempt(Work&& work) {
    Attempt<AttemptValue<Work>> outcome;
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            outcome.value.emplace();
        } else {
            outcome.value.emplace(work());
        }
    } catch (const zelt::Cancelled&) {
        outcome.stopped = true;
    } catch (const std::exception& error) {
        outcome.failure = error.what();
    }
    return outcome;
}

// The value of `work`, or an empty one when it throws a std::exception, whose text then goes
// to `failures`: for the reads that show what they can instead of failing. A Stop passes.
template <class Work>
std::invoke_result_t<Work&> valueOrNothing(Work&& work, zelt::ReadFailures& failures) {
    try {
        return work();
    } catch (const std::exception& error) {
        failures.emplace_back(error.what());
        return {};
    }
}

}  // namespace zeltara
