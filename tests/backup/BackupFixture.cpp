/*
 * Builds the small library the backup tests run on and wraps the controller's asynchronous calls,
 * so that a helper returns when its operation has ended or the wait has run out.
 */
#include "tests/backup/BackupFixture.hpp"

#include <gtest/gtest.h>

#include "ZeltCore/library/Library.hpp"

namespace zeltara::test {

BackupHarness::BackupHarness(zelt::Clock clock) {
    // The clock and the files must be in place before startAndSettle opens the library.
    env.clock = std::move(clock);
    put("Labs/2024-03-05 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
    put("Letters/2023-11-20 Cardiology.txt", "Cardiology letter\nBlood pressure 128/82 mmHg\n");
    put("Notes/knee.txt", "Knee pain after running.\n");
    startAndSettle();
}

void BackupHarness::waitIdle() const {
    // A fatal assertion leaves only this function, so after a timeout the caller still runs on.
    ASSERT_TRUE(waitUntil([this] { return !controller().busy(); }));
}

std::filesystem::path BackupHarness::backUp(const std::string& name, std::optional<std::string> password) {
    const std::filesystem::path file = outside(name);
    controller().backUp(model->library()->paths(), file, {true, true, std::move(password)});
    waitIdle();
    // A failure here, not later as a backup that will not open.
    EXPECT_EQ(controller().error(), std::nullopt) << name;
    return file;
}

void BackupHarness::open(const std::filesystem::path& file, std::optional<std::string> password) {
    controller().open(file, std::move(password));
    waitIdle();
}

}  // namespace zeltara::test
