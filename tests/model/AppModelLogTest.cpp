/*
 * Checks that a line written to the core's log on another thread reaches the model's activity log,
 * which may happen only after that thread has ended.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ZeltCore/util/Log.hpp"
#include "tests/model/ModelHarness.hpp"

namespace zeltara::test {

TEST(AppModelLog, TheCoresLinesFromAnyThreadJoinTheActivityLog) {
    Harness harness;
    harness.needsSetup = true;
    AppModel& model = harness.start();

    std::thread([] { zelt::log::write("Scan: passed over Notes/a.pdf: unreadable"); }).join();

    EXPECT_TRUE(waitUntil([&] { return logHas(model, "Scan: passed over Notes/a.pdf: unreadable"); }));
}

}  // namespace zeltara::test
