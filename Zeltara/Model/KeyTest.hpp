#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

#include "Zeltara/Background/NewestJob.hpp"
#include "Zeltara/Model/Attempt.hpp"

namespace zeltara {

class AppModel;

// The API-key test of one window: lists the models a key may use, on the thread pool. A newer
// test stops the one before it, and only the newest test's answer reaches `done`, so a slow answer for an older key never replaces a newer one.
// Main thread only (the request itself runs on the pool with its own copy of what it needs).
class KeyTest final : public QObject {
    Q_OBJECT
public:
    using Models = std::vector<std::string>;
    using Done = std::function<void(const Attempt<Models>& outcome)>;

    explicit KeyTest(AppModel& model, QObject* parent = nullptr);
    ~KeyTest() override;

    // Tests `key` as given (the caller trims it); `done` runs on the main thread.
    void start(const std::string& key, Done done);
    // A test has been started and its answer has not come yet.
    bool running() const { return job_.isRunning(); }

private:
    AppModel& model_;
    NewestJob job_{this};
};

}  // namespace zeltara
