/*
 * Each read, boolean() included, goes through string(), so a launch argument still hides the
 * stored value after set() or remove() on its key. Both change the store before they emit, so a
 * directly connected observer that reads the key back finds the new state.
 */
#include "Zeltara/Model/StandardDefaults.hpp"

#include <QString>

#include "Zeltara/Shared/DefaultsKeys.hpp"

namespace zeltara {

StandardDefaults::StandardDefaults(LaunchArguments arguments, UserDefaults& store)
    : arguments_(std::move(arguments)), store_(store) {}

std::optional<std::string> StandardDefaults::string(std::string_view key) const {
    if (auto argument = arguments_.value(std::string(key))) return argument;
    return store_.string(key);
}

void StandardDefaults::set(std::string_view key, std::string value) {
    store_.set(key, std::move(value));
    emit changed(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}

void StandardDefaults::remove(std::string_view key) {
    store_.remove(key);
    emit changed(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}

bool StandardDefaults::boolean(std::string_view key) const {
    const auto text = string(key);
    return text && isTrueText(*text);
}

// Goes through set(), so `changed` is emitted here too.
void StandardDefaults::setBoolean(std::string_view key, bool value) { set(key, value ? "1" : "0"); }

}  // namespace zeltara
