// Loading the import state while an import records messages and folds its journal into the
// state file: a load never misses a message recorded before it began. Run under
// ThreadSanitizer as well.

#include <gtest/gtest.h>

#include "ZeltCore/mail/MailImportState.hpp"
#include "tests/support/TempDir.hpp"

#include <atomic>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using zelt::MailImport::State;

// A load reads the state file and the journal one after the other. A fold between the two
// reads moves the journal's messages into the file: read in the other order, they are in
// neither. The state file is large, so that decoding it leaves time for a fold.
TEST(MailImportStateConcurrency, ALoadDuringAFoldMissesNoRecordedMessage) {
    zelt::test::TempDir temp;
    fs::create_directories(temp / "Zelt" / "Data");
    const zelt::LibraryPaths library(temp.path());
    State::update(library, [](State& state) {
        for (int i = 0; i < 5'000; ++i) state.imported["old-" + std::to_string(i) + "@lab"] = "2024-01-02 - Old.txt";
    });

    constexpr int kImports = 8;
    std::atomic<int> recorded{0};
    std::thread imports([&] {
        for (int i = 0; i < kImports; ++i) {
            State::record(library, "new-" + std::to_string(i) + "@lab", "2024-03-05 - New.txt", "INBOX");
            recorded.store(i + 1);
            State::update(library, [](State&) {});
        }
    });
    int loads = 0;
    int missed = 0;
    for (int before = 0; before < kImports; ++loads) {
        before = recorded.load();
        const State loaded = State::load(library);
        for (int i = 0; i < before; ++i) {
            if (!loaded.imported.contains("new-" + std::to_string(i) + "@lab")) ++missed;
        }
    }
    imports.join();
    EXPECT_EQ(missed, 0) << "in " << loads << " loads";
}
