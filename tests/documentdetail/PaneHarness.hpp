#pragma once

// A model on a small library of two text documents, for the document pane's tests.

#include <string>

#include "tests/model/ModelHarness.hpp"

namespace zeltara::test {

struct PaneHarness : Harness {
    PaneHarness() {
        put("Labs/a.txt", "Blood count\nHaemoglobin 138 g/L\n");
        put("Labs/b.txt", "Cardiology letter\n");
        startAndSettle();
    }
    std::string idOf(const std::string& filename) const {
        for (const DocRow& row : model->documents())
            if (row.filename == filename) return row.id;
        return {};
    }
};

}  // namespace zeltara::test
