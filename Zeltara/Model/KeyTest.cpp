#include "Zeltara/Model/KeyTest.hpp"

#include "ZeltCore/processing/OpenAIClient.hpp"
#include "Zeltara/Model/AppModel.hpp"

namespace zeltara {

KeyTest::KeyTest(AppModel& model, QObject* parent) : QObject(parent), model_(model) {}

KeyTest::~KeyTest() = default;

void KeyTest::start(const std::string& key, Done done) {
    job_.run(
        [key, options = model_.modelClientOptions()](std::stop_token stop) {
            // A Stop ends as a failure here, so that the job always answers; the answer of a
            // superseded test is dropped.
            return attempt([&] { return zelt::OpenAIClient(key, options).listModels(stop); });
        },
        [done = std::move(done)](Attempt<Models> outcome) { done(outcome); });
}

}  // namespace zeltara
