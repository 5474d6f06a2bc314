#pragma once

// The one way a screen, pane or sheet loads what it shows from the library.
//
//   auto* load = new ScreenLoad<Groups>(model, *this, {},
//       [] { return [](const ReadContext& read) { return read.library.duplicateCandidates(&read.failures); }; },
//       [this](Groups groups) { show(std::move(groups)); });
//
// It loads when the owner is first shown, and again when the model's `revision` changes or the
// owner calls `invalidate` (its own key changed). A hidden owner only marks itself stale and
// loads when shown again. Only the newest load's result is applied: a newer load supersedes
// the running one (its Stop is requested and its leased connection interrupted) and a late
// result is dropped, so old data never come back. While the library opens the load waits;
// with no library at all the owner gets an empty result. Read failures go to the activity
// log and the owner gets what could be read.
//
// Threads: made, used and destroyed on the main thread, as a child of its owner. `makeLoader`
// and `apply` run on the main thread; the loader it gives runs on the thread pool with only
// what it captured by value and its ReadContext (a library leased to it alone), and must not
// touch the owner. Its result crosses back by a queued call.

#include <functional>
#include <utility>

#include "Zeltara/Model/BackgroundJob.hpp"
#include "Zeltara/Model/ScreenLoadBase.hpp"

namespace zeltara {

template <class Result>
class ScreenLoad final : public ScreenLoadBase {
public:
    // Runs off the GUI thread.
    using Loader = std::function<Result(const ReadContext&)>;
    // Called on the main thread as each load starts: the loader, with what it needs captured
    // by value. An empty loader skips the load.
    using MakeLoader = std::function<Loader()>;
    using Apply = std::function<void(Result)>;

    ScreenLoad(AppModel& model, QObject& owner, Shown shown, MakeLoader makeLoader, Apply apply)
        : ScreenLoadBase(model, owner, std::move(shown)),
          makeLoader_(std::move(makeLoader)),
          apply_(std::move(apply)) {}

    // Every load from now on runs `loader` instead of the owner's (tests slow it down, hold it
    // or fail it).
    void setLoader(Loader loader) { replacement_ = std::move(loader); }

private:
    struct Outcome {
        Result value{};
        zelt::ReadFailures failures;
        bool completed = false;
    };

    void startJob(std::uint64_t generation, Source source) override {
        Loader loader = replacement_ ? replacement_ : makeLoader_();
        if (!loader) {
            finished(generation, false, {});
            return;
        }
        runInBackground(
            this,
            [source = std::move(source), loader = std::move(loader)] {
                Outcome outcome;
                outcome.completed = read(
                    source, [&](const ReadContext& context) { outcome.value = loader(context); }, outcome.failures);
                return outcome;
            },
            [this, generation](Outcome outcome) {
                if (finished(generation, outcome.completed, outcome.failures)) apply_(std::move(outcome.value));
            });
    }

    void applyNothing() override { apply_(Result{}); }

    MakeLoader makeLoader_;
    Apply apply_;
    Loader replacement_;
};

}  // namespace zeltara
