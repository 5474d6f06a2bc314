#include "ZeltCore/health/ImportWriter.hpp"

#include "ZeltCore/health/ImportSaver.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Cancelled.hpp"

namespace zelt::health {
namespace {

constexpr std::size_t stopCheckSamples = 4096;

}  // namespace

ImportWriter::ImportWriter(Database& stage, std::int64_t importId, std::stop_token stop)
    : stage_(stage), importId_(importId), stop_(std::move(stop)) {
    thread_ = std::thread([this] { work(); });
}

ImportWriter::~ImportWriter() { abandon(); }

bool ImportWriter::write(std::vector<SampleRow> batch) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return queued_.size() < maxQueued || finished_; });
    if (finished_) return false;
    queued_.push_back(std::move(batch));
    changed_.notify_all();
    return true;
}

bool ImportWriter::failed() {
    std::lock_guard guard(lock_);
    return failure_ != nullptr;
}

void ImportWriter::throwIfFailed() {
    if (!failed()) return;
    join();
    std::rethrow_exception(failure_);
}

void ImportWriter::finish() {
    {
        std::lock_guard guard(lock_);
        readingEnded_ = true;
        changed_.notify_all();
    }
    join();
    if (failure_) std::rethrow_exception(failure_);
}

void ImportWriter::abandon() {
    {
        std::lock_guard guard(lock_);
        abandoned_ = true;
        changed_.notify_all();
    }
    join();
}

void ImportWriter::join() {
    if (thread_.joinable()) thread_.join();
}

std::optional<std::vector<SampleRow>> ImportWriter::next() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return !queued_.empty() || readingEnded_ || abandoned_; });
    if (abandoned_) throw Abandoned{};
    if (queued_.empty()) return std::nullopt;
    std::vector<SampleRow> batch = std::move(queued_.front());
    queued_.pop_front();
    changed_.notify_all();
    return batch;
}

void ImportWriter::work() {
    std::exception_ptr failure;
    try {
        // One transaction for the whole stage: nobody else reads it, and a commit per batch
        // would only cost time.
        stage_.transaction([&] {
            std::optional<std::vector<SampleRow>> batch;
            std::size_t at = 0;
            std::size_t done = 0;
            stage_.runEach(sampleInsert, [&](Database::Arguments& arguments) {
                while (!batch || at == batch->size()) {
                    batch = next();
                    at = 0;
                    if (!batch) return false;
                }
                if (done++ % stopCheckSamples == 0) throwIfCancelled(stop_);
                sampleArguments((*batch)[at++], importId_, arguments);
                return true;
            });
        });
    } catch (const Abandoned&) {
    } catch (...) {
        failure = std::current_exception();
    }
    std::lock_guard guard(lock_);
    failure_ = failure;
    finished_ = true;
    queued_.clear();
    changed_.notify_all();
}

}  // namespace zelt::health
