#pragma once

// An application model without a library (the welcome flow), for tests of the shell's widgets.

#include <memory>

#include "Zeltara/Shared/InMemoryUserDefaults.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {

struct ShellHarness {
    zelt::test::TempDir dir;  // the support folder, which holds the log file
    InMemoryUserDefaults stored;
    StandardDefaults defaults;
    std::unique_ptr<AppModel> model;
    int terminated = 0;  // the quits that went through

    explicit ShellHarness(LaunchArguments arguments = LaunchArguments());
    ~ShellHarness();
};

}  // namespace zeltara::test
