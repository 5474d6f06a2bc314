#pragma once

// An application model without a library (the welcome flow), for tests of the shell's widgets.

#include <memory>

#include "Zeltara/Shared/InMemoryUserDefaults.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"

namespace zeltara::test {

struct ShellHarness {
    InMemoryUserDefaults stored;
    StandardDefaults defaults;
    std::unique_ptr<AppModel> model;
    int terminated = 0;  // the quits that went through

    explicit ShellHarness(LaunchArguments arguments = LaunchArguments());
    ~ShellHarness();
};

}  // namespace zeltara::test
