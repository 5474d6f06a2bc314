// Inspecting a hand-kept measurement log of 10,000 rows (date, time, blood pressure, pulse,
// weight, a note) written as an xlsx workbook: what the measurement-log import sheet does off
// the GUI thread when it opens. The goal is at most 1 s.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "ZeltCore/tableimport/TableImport.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/XlsxWriter.hpp"

namespace {

namespace fs = std::filesystem;

std::string cellName(int column, int row) { return std::string(1, static_cast<char>('A' + column)) + std::to_string(row); }

std::string text(int column, int row, const std::string& value) {
    return "<c r=\"" + cellName(column, row) + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
}

std::string number(int column, int row, double value, int style = 0) {
    return "<c r=\"" + cellName(column, row) + "\"" + (style ? " s=\"" + std::to_string(style) + "\"" : "") + "><v>" +
           zelt::numbers::shortest(value) + "</v></c>";
}

// Rows of one reading a day from 1 January 2000 (serial day 36526), with a weight every
// seventh day and a note every tenth.
fs::path writeLog(const fs::path& folder, int rows) {
    std::string data = "<row r=\"1\">" + text(0, 1, "Date") + text(1, 1, "Time") + text(2, 1, "Systolic") +
                       text(3, 1, "Diastolic") + text(4, 1, "Pulse") + text(5, 1, "Weight (kg)") + text(6, 1, "Note") +
                       "</row>";
    for (int i = 0; i < rows; ++i) {
        const int row = i + 2;
        data += "<row r=\"" + std::to_string(row) + "\">" + number(0, row, 36526 + i, 1) + text(1, row, "07:10") +
                number(2, row, 120 + i % 25) + number(3, row, 75 + i % 15) + number(4, row, 60 + i % 20);
        if (i % 7 == 0) data += number(5, row, 80 + (i % 50) / 10.0);
        if (i % 10 == 0) data += text(6, row, "after coffee");
        data += "</row>";
    }
    zelt::test::XlsxBook book;
    book.styles = zelt::test::xlsxStyles({}, {0, 14});
    book.sheets = {{"xl/worksheets/sheet1.xml", data}};
    const fs::path file = folder / "log.xlsx";
    zelt::test::writeXlsx(file, book);
    return file;
}

void InspectMeasurementLog(benchmark::State& state) {
    zelt::test::TempDir dir;
    const fs::path file = writeLog(dir.path(), static_cast<int>(state.range(0)));
    std::size_t readings = 0;
    for (auto _ : state) {
        const zelt::TableImport::Log log = zelt::TableImport::inspect(file, std::string("Measurements/log.xlsx"));
        readings = log.readings.size();
        benchmark::DoNotOptimize(readings);
    }
    state.counters["readings"] = static_cast<double>(readings);
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(InspectMeasurementLog)->Arg(10'000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
