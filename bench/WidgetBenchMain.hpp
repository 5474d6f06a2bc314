#pragma once

// The main of a widget benchmark: offscreen unless the caller's environment names a platform,
// the local zone pinned and the light appearance applied, as the application starts.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Views/Look.hpp"

inline int runWidgetBenchmarks(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    zelt::calendar::pinLocalZone();
    QApplication app(argc, argv);
    zeltara::look::apply(app, zeltara::Appearance::light);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
