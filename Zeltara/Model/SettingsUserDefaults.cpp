/*
 * Stores each value as text in QSettings, converting keys and values between UTF-8 and QString on
 * the way. The lock is held across the whole QSettings call, because one QSettings object must not
 * be used by two threads at once.
 */
#include "Zeltara/Model/SettingsUserDefaults.hpp"

namespace zeltara {
namespace {

QString qKey(std::string_view key) { return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())); }

}  // namespace

SettingsUserDefaults::SettingsUserDefaults() : settings_(QStringLiteral("Zelt"), QStringLiteral("Zelt")) {}

SettingsUserDefaults::SettingsUserDefaults(const QString& file) : settings_(file, QSettings::IniFormat) {}

std::optional<std::string> SettingsUserDefaults::string(std::string_view key) const {
    std::lock_guard guard(lock_);
    const QVariant value = settings_.value(qKey(key));
    // An absent key gives an invalid QVariant, which keeps "not set" distinct from text.
    if (!value.isValid()) return std::nullopt;
    return value.toString().toStdString();
}

void SettingsUserDefaults::set(std::string_view key, std::string value) {
    std::lock_guard guard(lock_);
    settings_.setValue(qKey(key), QString::fromStdString(value));
}

void SettingsUserDefaults::remove(std::string_view key) {
    std::lock_guard guard(lock_);
    settings_.remove(qKey(key));
}

}  // namespace zeltara
