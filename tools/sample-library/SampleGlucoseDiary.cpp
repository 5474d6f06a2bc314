/*
 * Builds a two-page glucose diary in Slovak and English with the matching observations. A single
 * loop over 28 days makes up each reading, prints it into both tables and records it with the page
 * it landed on, so tables and facts stay in step. The vitamin D result and the closing remarks are
 * added by hand on the second page. The readings vary through jitter, which is keyed by the meal's
 * name and the date.
 */
#include "tools/sample-library/SampleGlucoseDiary.hpp"

#include <chrono>
#include <cmath>

#include "ZeltCore/util/Numbers.hpp"
#include "tools/sample-library/SamplePatient.hpp"

namespace zelt::sample {
namespace {

using Kind = Block::Kind;

// One kind of reading. The first name goes into the observation and is also the jitter label, so
// renaming a meal can change its values.
struct Meal {
    const char* name;      // as extracted
    const char* slovak;    // as printed
    const char* english;
    const char* time;
    // The level in mmol/l that the readings vary around.
    double base;
};

// Fasting every morning; one reading after a meal on most days, in turn.
constexpr Meal fasting{"Glucose fasting", "nalačno", "fasting", "06:50", 5.9};
// The order matters: the day number modulo 3 picks the entry.
constexpr Meal afterMeals[] = {
    {"Glucose after breakfast", "po raňajkách", "after breakfast", "09:00", 7.6},
    {"Glucose after lunch", "po obede", "after lunch", "13:40", 7.9},
    {"Glucose after dinner", "po večeri", "after dinner", "20:10", 7.2},
};

std::string twoDigits(unsigned value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// Pads month and day to two digits, so 2 November 2026 gives 2026-11-02, the form the observations
// use for dates.
std::string isoOf(std::chrono::sys_days day) {
    const std::chrono::year_month_day ymd(day);
    return std::to_string(static_cast<int>(ymd.year())) + "-" + twoDigits(static_cast<unsigned>(ymd.month())) + "-" +
           twoDigits(static_cast<unsigned>(ymd.day()));
}

}  // namespace

Document glucoseDiary() {
    const std::string day = "2026-11-16";
    Document d;
    d.path = "Diabetes/2026-11 Glukomer – denník.pdf";
    d.language = "sk";
    d.day = day;
    Extraction& e = d.extraction;

    std::vector<std::vector<std::vector<std::string>>> original(2), english(2);
    for (auto& table : original) table.push_back({"Dátum", "Čas", "Meranie", "mmol/l"});
    for (auto& table : english) table.push_back({"Date", "Time", "Reading", "mmol/l"});
    const auto first = std::chrono::sys_days(std::chrono::year{2026} / 10 / 19);
    int row = 0;
    // Day 0 is 19 October and day 27 is 15 November. Both page titles spell out this span, so a
    // new start or length must be carried over to them.
    for (int n = 0; n < 28; ++n) {
        const std::string date = isoOf(first + std::chrono::days(n));
        std::vector<const Meal*> meals{&fasting};
        // Every fourth day has the fasting reading alone. Days 0, 1 and 2 add breakfast, lunch and
        // dinner, day 3 adds nothing and day 4 goes on with lunch. That makes 28 fasting and 21
        // later readings, 49 rows.
        if (n % 4 != 3) meals.push_back(&afterMeals[n % 3]);
        for (const Meal* meal : meals) {
            // Rounded to one decimal before it is printed and stored, so the number in the facts
            // equals the one on the page.
            const double value = numbers::roundHalfAway(meal->base + 0.6 * jitter(meal->name, date), 1);
            const std::string printed = commaNumber(value, 1);
            // The first 26 rows go on page one and the other 23 on page two. The cut can fall
            // within a day: on 2 November the fasting reading is row 26 and the dinner reading
            // opens the second page.
            const std::size_t page = row++ < 26 ? 0 : 1;
            original[page].push_back({printedDay(date), meal->time, meal->slovak, printed});
            english[page].push_back({printedDay(date), meal->time, meal->english, printed});
            // Observations count pages from 1, the table index from 0.
            e.observations.push_back({date, static_cast<std::int64_t>(page + 1), "measurement", meal->name,
                                      std::string("Glykémia ") + meal->slovak, printed, value, "mmol/L", std::nullopt,
                                      std::nullopt});
        }
    }
    // Dated 16 November, the day after the last reading, and placed on page 2, where the text
    // below prints it. The value 31 also stands in the summary.
    e.observations.push_back({day, 2, "lab", "Vitamin D", "Vitamín D (POCT)", "31", 31, "ng/ml", "30 – 100", "normal"});

    const std::vector<std::string> head{"Diabetologická ambulancia MUDr. Zuzana Kráľová",
                                        "Hlavná 14, 917 01 Trnava · Tel. 033 555 21 40"};
    const std::string patient = "Pacient: " + std::string(patientName) + "    Nar.: " + std::string(birthDayPrinted);
    const std::string patientEn = "Patient: " + std::string(patientName) + "    Born: " + std::string(birthDayPrinted);
    d.pages = {letterPage(head, "DENNÍK GLUKOMERA 19.10.–15.11.2026",
                          {text({patient, "Glukomer: vlastné meranie z prsta, kapilárna krv"}), {Kind::table, {}, original[0]}},
                          "GLUCOSE METER DIARY 19.10.–15.11.2026",
                          {text({patientEn, "Meter: own finger-prick readings, capillary blood"}), {Kind::table, {}, english[0]}}),
               letterPage(head, "DENNÍK GLUKOMERA (pokračovanie)",
                          {{Kind::table, {}, original[1]},
                           text({"Vitamín D (POCT, " + printedDay(day) + "): 31 ng/ml (30 – 100)",
                                 "Glykémie nalačno mierne zvýšené, po jedle v norme. Pokračovať v diéte."}),
                           {Kind::signature, {"Bc. Jana Horváthová, diabetologická sestra"}, {}}},
                          "GLUCOSE METER DIARY (continued)",
                          {{Kind::table, {}, english[1]},
                           text({"Vitamin D (point of care, " + printedDay(day) + "): 31 ng/ml (30 – 100)",
                                 "Fasting glucose slightly raised, after meals within range. Continue the diet."}),
                           {Kind::signature, {"Bc. Jana Horváthová, diabetes nurse"}, {}}})};
    e.title = "Home glucose meter diary, October–November 2026";
    e.documentType = "other";
    e.specialty = "Diabetology";
    e.providerName = "MUDr. Zuzana Kráľová";
    e.facilityName = "Diabetologická ambulancia MUDr. Zuzana Kráľová";
    e.language = "sk";
    e.summaryEn = "Four weeks of home glucose meter readings with their meal times, reviewed by the diabetes nurse: "
                  "fasting glucose slightly raised, readings after meals within range. Point-of-care vitamin D 31 ng/ml.";
    finish(e, day);
    return d;
}

}  // namespace zelt::sample
