#pragma once

// Shared libraries of clinical records as the screens would see them on 15 June 2024.

#include "tests/support/FixtureLibrary.hpp"

namespace zelt::test {

// Twenty documents with conditions, medications, vaccinations, lab results and the mistakes
// the data-quality review looks for.
void addClinicalRecords(FixtureLibrary& library);

// The clinical records with what a visit summary adds: imaging studies with their reports,
// visits and planned dates, Apple Health blood pressure and profile rows, and a measurement log.
void addVisitSummaryRecords(FixtureLibrary& library);

}  // namespace zelt::test
