/*
 * Keeps a write transaction open across many units of work, holding the connection's lock from
 * before BEGIN until after COMMIT or ROLLBACK, and swaps the transaction for a new one once it
 * reaches a bound.
 */
#include "ZeltCore/store/TransactionBatch.hpp"

#include "ZeltCore/store/Database.hpp"

namespace zelt {

TransactionBatch::TransactionBatch(Database& db, std::chrono::milliseconds maxDuration, std::size_t maxUnits)
    : db_(db), maxDuration_(maxDuration), maxUnits_(maxUnits) {
    begin();
}

TransactionBatch::~TransactionBatch() {
    if (!open_) return;
    try {
        commit();
    } catch (...) {
        try {
            db_.execute("ROLLBACK;");
        } catch (...) {
            // Nothing more can be done for it here.
        }
        open_ = false;
        db_.lock_.unlock();
    }
}

void TransactionBatch::begin() {
    db_.lock_.lock();
    try {
        db_.execute("BEGIN IMMEDIATE;");
    } catch (...) {
        db_.lock_.unlock();
        throw;
    }
    open_ = true;
    units_ = 0;
    started_ = std::chrono::steady_clock::now();
}

void TransactionBatch::unitDone() {
    ++units_;
    // With 200 units and 250 ms, the 200th unit commits however quick it was, and a first unit
    // that ends at 250 ms commits alone.
    if (units_ < maxUnits_ && std::chrono::steady_clock::now() - started_ < maxDuration_) return;
    commit();
    begin();
}

void TransactionBatch::commit() {
    if (!open_) return;
    if (beforeCommit_) beforeCommit_();
    db_.execute("COMMIT;");
    open_ = false;
    db_.lock_.unlock();
}

}  // namespace zelt
