#include "ZeltCore/health/ImportWriter.hpp"

#include "ZeltCore/health/ImportSaver.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zelt::health {
namespace {

constexpr std::size_t stopCheckSamples = 4096;
// Pages kept in memory while an import writes (KiB): most of the samples' key index, whose keys
// are random, so that an insert seldom reads and writes a page; bounded, as the import's memory is.
constexpr int importCacheKiB = 10 * 1024;
constexpr const char* countSamples = "SELECT COUNT(*) FROM health_samples";

}  // namespace

ImportWriter::ImportWriter(Database& db, std::optional<std::string> cutoff, std::stop_token stop)
    : db_(db), stop_(std::move(stop)) {
    thread_ = std::thread([this, cutoff = std::move(cutoff)] { work(cutoff); });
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

void ImportWriter::commit(Rest rest) {
    {
        std::lock_guard guard(lock_);
        readingEnded_ = true;
        rest_ = std::move(rest);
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

void ImportWriter::work(std::optional<std::string> cutoff) {
    std::exception_ptr failure;
    try {
        const std::int64_t cache = db_.scalar("PRAGMA cache_size", {});
        db_.execute("PRAGMA cache_size = -" + numbers::integer(importCacheKiB) + ";");
        try {
            save(cutoff);
        } catch (...) {
            db_.execute("PRAGMA cache_size = " + numbers::integer(cache) + ";");
            throw;
        }
        db_.execute("PRAGMA cache_size = " + numbers::integer(cache) + ";");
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

void ImportWriter::save(const std::optional<std::string>& cutoff) {
    db_.transaction([&] {
        const std::int64_t importId = beginImport(db_, cutoff);
        const std::int64_t before = db_.scalar(countSamples, {});
        std::optional<std::vector<SampleRow>> batch;
        std::size_t at = 0;
        std::size_t done = 0;
        db_.runEach(sampleInsert, [&](Database::Arguments& arguments) {
            while (!batch || at == batch->size()) {
                batch = next();
                at = 0;
                if (!batch) return false;
            }
            if (done++ % stopCheckSamples == 0) throwIfCancelled(stop_);
            sampleArguments((*batch)[at++], importId, arguments);
            return true;
        });
        const std::int64_t added = db_.scalar(countSamples, {}) - before;

        Rest rest;
        {
            std::unique_lock guard(lock_);
            changed_.wait(guard, [&] { return rest_ || abandoned_; });
            if (abandoned_) throw Abandoned{};
            rest = std::move(*rest_);
        }
        rest(db_, importId, added);
    });
}

}  // namespace zelt::health
