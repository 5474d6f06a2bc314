#include "Zeltara/Model/KeyTest.hpp"

#include <QPointer>

#include "ZeltCore/processing/OpenAIClient.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/BackgroundJob.hpp"

namespace zeltara {

KeyTest::KeyTest(AppModel& model, QObject* parent) : QObject(parent), model_(model) {}

KeyTest::~KeyTest() {
    if (stop_) stop_->request_stop();
}

void KeyTest::start(const std::string& key, Done done) {
    if (stop_) stop_->request_stop();
    stop_ = std::make_shared<std::stop_source>();
    const std::uint64_t ticket = ++ticket_;
    running_ = true;
    runInBackground(
        this,
        [key, options = model_.modelClientOptions(), stop = stop_->get_token()] {
            // A Stop ends as a failure here, so that the job always answers; a stopped test
            // is an older ticket, whose answer is dropped below.
            return attempt([&] { return zelt::OpenAIClient(key, options).listModels(stop); });
        },
        [this, ticket, done = std::move(done)](Attempt<Models> outcome) {
            if (ticket != ticket_) return;  // a newer test has started since
            running_ = false;
            done(outcome);
        });
}

}  // namespace zeltara
