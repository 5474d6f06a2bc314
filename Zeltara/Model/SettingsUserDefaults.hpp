#pragma once

#include <QSettings>

#include <mutex>

#include "Zeltara/Shared/UserDefaults.hpp"

namespace zeltara {

// The persistent user defaults: a QSettings file (by default the application's own in the
// user's configuration folder). Calls are serialised by a lock, so any thread may use it.
class SettingsUserDefaults final : public UserDefaults {
public:
    SettingsUserDefaults();
    explicit SettingsUserDefaults(const QString& file);

    std::optional<std::string> string(std::string_view key) const override;
    void set(std::string_view key, std::string value) override;
    void remove(std::string_view key) override;

private:
    mutable std::mutex lock_;
    QSettings settings_;
};

}  // namespace zeltara
