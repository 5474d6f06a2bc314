#pragma once

// The one way a screen, pane or sheet loads what it shows from the library.
//
//   auto* load = new ScreenLoad<Groups>(model, *this, {},
//       [] { return [](const ReadContext& read) { return read.library.duplicateCandidates(&read.failures); }; },
//       [this](Groups groups) { show(std::move(groups)); });
//
// It loads when the owner is first shown, and again when the model's `revision` changes or the
// owner calls `invalidate`.
//
// A load for something the owner selects (a metric, an item, a query) takes a key: `keyOf`
// gives the owner's current key, each loader is made for the key of its load, and a result is
// applied only while the owner's key is still that one. A result of an older key is dropped and
// the current key loads; `keyChanged` loads when the key differs from the last load's.
//
//   auto* load = new ScreenLoad<Rows, std::string>(model, *this, {},
//       [this] { return selectedID_; },
//       [](const std::string& id) { return [id](const ReadContext& read) { return rowsOf(read.db, id); }; },
//       [this](Rows rows) { show(std::move(rows)); }); A hidden owner only marks itself stale and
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
#include <optional>
#include <type_traits>
#include <utility>

#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/ScreenLoadBase.hpp"
#include "Zeltara/Model/ScreenLoadFwd.hpp"

namespace zeltara {

template <class Result, class Key>
class ScreenLoad final : public ScreenLoadBase {
public:
    static constexpr bool keyed = !std::is_same_v<Key, NoKey>;
    // Runs off the GUI thread.
    using Loader = std::function<Result(const ReadContext&)>;
    // Called on the main thread as each load starts: the loader (for the load's key), with what
    // it needs captured by value. An empty loader skips the load.
    using MakeLoader = std::conditional_t<keyed, std::function<Loader(const Key&)>, std::function<Loader()>>;
    using KeyOf = std::function<Key()>;
    using Apply = std::function<void(Result)>;

    ScreenLoad(AppModel& model, QObject& owner, Shown shown, MakeLoader makeLoader, Apply apply)
        requires(!keyed)
        : ScreenLoadBase(model, owner, std::move(shown)),
          keyOf_([] { return Key{}; }),
          makeLoader_(std::move(makeLoader)),
          apply_(std::move(apply)) {}

    ScreenLoad(AppModel& model, QObject& owner, Shown shown, KeyOf keyOf, MakeLoader makeLoader, Apply apply)
        requires keyed
        : ScreenLoadBase(model, owner, std::move(shown)),
          keyOf_(std::move(keyOf)),
          makeLoader_(std::move(makeLoader)),
          apply_(std::move(apply)) {}

    // Every load from now on runs `loader` instead of the owner's (tests slow it down, hold it
    // or fail it).
    void setLoader(Loader loader) { replacement_ = std::move(loader); }

    // The owner's key may have changed: loads when it differs from the key of the last load.
    void keyChanged() {
        if (!lastKey_ || !(*lastKey_ == keyOf_())) invalidate();
    }

private:
    struct Outcome {
        Result value{};
        zelt::ReadFailures failures;
        bool completed = false;
    };

    void startJob(std::uint64_t generation, Source source) override {
        Key key = keyOf_();
        lastKey_ = key;
        Loader loader = replacement_ ? replacement_ : makeLoaderFor(key);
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
            [this, generation, key = std::move(key)](Outcome outcome) {
                if (!finished(generation, outcome.completed, outcome.failures)) return;
                // The owner moved on to another key since: its own load replaces this one.
                if (!(key == keyOf_())) {
                    invalidate();
                    return;
                }
                apply_(std::move(outcome.value));
            });
    }

    Loader makeLoaderFor(const Key& key) {
        if constexpr (keyed)
            return makeLoader_(key);
        else
            return makeLoader_();
    }

    void applyNothing() override { apply_(Result{}); }

    KeyOf keyOf_;
    MakeLoader makeLoader_;
    Apply apply_;
    Loader replacement_;
    std::optional<Key> lastKey_;
};

}  // namespace zeltara
