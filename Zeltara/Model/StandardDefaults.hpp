#pragma once

#include <QObject>

#include "Zeltara/Shared/UserDefaults.hpp"
#include "Zeltara/Model/LaunchArguments.hpp"

namespace zeltara {

// The standard user defaults: the launch arguments on top of a persistent store. Reading a key
// gives the argument of that name first, then the stored value; writing goes to the store.
// `arguments` is the argument domain alone. `changed` tells which key was written; it is
// emitted on the thread that wrote, so observers connect with a context object.
class StandardDefaults final : public QObject, public UserDefaults {
    Q_OBJECT
public:
    // `store` must outlive this object.
    StandardDefaults(LaunchArguments arguments, UserDefaults& store);

    const LaunchArguments& arguments() const { return arguments_; }

    std::optional<std::string> string(std::string_view key) const override;
    void set(std::string_view key, std::string value) override;
    void remove(std::string_view key) override;

    // "1", "true" and "YES" (any case) are true; anything else, or nothing, is false.
    bool boolean(std::string_view key) const;
    void setBoolean(std::string_view key, bool value);

signals:
    void changed(const QString& key);

private:
    LaunchArguments arguments_;
    UserDefaults& store_;
};

}  // namespace zeltara
