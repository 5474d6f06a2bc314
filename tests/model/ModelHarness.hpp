#pragma once

// An application model on a temporary Medical folder with every outside effect recorded and
// every pause shortened, for tests of the model without a display.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Zeltara/Shared/InMemoryUserDefaults.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::test {

using Arguments = std::map<std::string, std::string>;

using zelt::test::waitUntil;
bool logHas(const AppModel& model, const std::string& text);
// Whether the model's log file holds `text`, once the lines posted to it have landed.
bool logFileHas(const AppModel& model, const std::string& text);
// Runs the event loop for `span`.
void spin(std::chrono::milliseconds span);

struct Harness {
    zelt::test::TempDir dir;
    std::filesystem::path root = dir / "Medical";
    InMemoryUserDefaults stored;
    std::unique_ptr<StandardDefaults> defaults;
    AppModelEnvironment env;
    std::unique_ptr<AppModel> model;

    bool needsSetup = false;
    zelt::Settings settings;
    int terminated = 0;
    std::vector<int> exits;
    std::vector<std::string> started;  // the scripts of started children
    int persisted = 0;

    // The run ended by quitting: terminated once and exited with no status but the forced exit's
    // 0, which a loaded machine may run in the same pass of the event loop as the termination.
    bool endedByQuitting() const;

    explicit Harness(Arguments arguments = {});
    ~Harness();

    // Writes a file of the Medical folder.
    void put(const std::string& relative, const std::string& text) const;
    // Indexes the Medical folder as an earlier run of Zelt would have: its database and records.
    void index() const;
    AppModel& start();
    // Until the library is open and the first scan and its reloads are done.
    AppModel& startAndSettle();
    void settle();
};

// Starts the harness on a library of one two-page PDF protected by "sesame", left as a
// processing run leaves a PDF that none of the known passwords opens; gives its id, or none
// when it did not get there.
std::string startWithALockedPDF(Harness& harness);

}  // namespace zeltara::test
