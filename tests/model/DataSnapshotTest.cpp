/*
 * Checks how stored rows become the data the screens show: the order and titles of documents,
 * failed reads, the date the health data reaches, and the events on the charts. The first test
 * goes through a whole AppModel, pointed at a fixture library. The others call DataSnapshot's
 * static functions directly, on a database or on values built in place.
 */
#include <gtest/gtest.h>

#include "Zeltara/Model/DataSnapshot.hpp"
#include "tests/model/ModelHarness.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "tests/support/FixtureLibrary.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {
namespace {

// The expected order is a (2024-01-01), c (2023), b (no date). Document d has the latest date but
// is missing, so it is left out.
TEST(DataSnapshot, DocumentsAreNewestFirstWithoutMissingOnesAndTitledByFileName) {
    zelt::test::FixtureLibrary fixture;
    fixture.add(zelt::test::DocumentRow{.id = "a", .path = "x/a.pdf", .date = "2024-01-01"});
    fixture.add(zelt::test::DocumentRow{.id = "b", .path = "b.pdf", .title = "Undated"});
    fixture.add(zelt::test::DocumentRow{.id = "c", .path = "c.pdf", .title = "Old", .date = "2023"});
    fixture.add(zelt::test::DocumentRow{.id = "d", .path = "d.pdf", .date = "2025-01-01", .status = "missing"});
    Harness harness;
    const std::filesystem::path root = fixture.root();
    // Replaces the harness's own folder with the fixture's. The hooks must be set before start(),
    // which moves the environment into the model.
    harness.env.locate = [root] { return zelt::LibraryPaths(root); };
    harness.env.needsSetup = [] { return false; };
    AppModel& model = harness.start();
    ASSERT_TRUE(waitUntil([&] { return model.revision() > 0; }));

    ASSERT_EQ(model.documents().size(), 3U);
    EXPECT_EQ(model.documents()[0].id, "a");
    // No title is stored, so the last part of the path "x/a.pdf" is shown.
    EXPECT_EQ(model.documents()[0].title, "a.pdf");
    EXPECT_EQ(model.documents()[1].id, "c");
    EXPECT_EQ(model.documents()[2].id, "b");
    // Dates are compared as text, and "0000" comes before "2023", which puts an undated document
    // at the end of a newest-first list.
    EXPECT_EQ(model.documents()[2].sortDate(), "0000");
}

// A database that cannot be read leaves the lists empty, as before, but says why: every failed
// read is kept for the activity log, so "no data" and "database broken" look different.
TEST(DataSnapshot, FailedReadsLeaveTheListsEmptyAndAreKept) {
    zelt::test::TempDir dir;
    // This database has no tables, so reading from it fails with "no such table".
    zelt::Database bare(dir.path() / "bare.sqlite", false);
    const DataSnapshot snapshot =
        DataSnapshot::load(bare, zelt::LibraryPaths(dir.path()), zelt::calendar::dateOf(std::chrono::system_clock::now()));
    EXPECT_TRUE(snapshot.studies.empty());
    EXPECT_TRUE(snapshot.analytes.empty());
    EXPECT_TRUE(snapshot.medications.empty());
    EXPECT_TRUE(snapshot.conditions.empty());
    EXPECT_TRUE(snapshot.emails.empty());
    EXPECT_EQ(snapshot.healthDataThrough, std::nullopt);
    ASSERT_FALSE(snapshot.readFailures.empty());
    for (const std::string& message : snapshot.readFailures) EXPECT_NE(message.find("no such table"), std::string::npos) << message;

    zelt::test::FixtureLibrary fixture;
    // The counterpart: a fixture library that has its tables but no added rows reports no failure,
    // so empty lists alone do not count as one.
    EXPECT_TRUE(DataSnapshot::load(fixture.db(), zelt::LibraryPaths(fixture.root()), zelt::calendar::dateOf(std::chrono::system_clock::now()))
                    .readFailures.empty());
}

TEST(DataSnapshot, HealthDataThroughSkipsSkippedImportsAndShowsTheTime) {
    zelt::test::FixtureLibrary fixture;
    auto& db = fixture.db();
    db.execute("INSERT INTO health_imports (file, mode, export_date) VALUES ('e.zip', 'skipped', '2025-01-01');");
    // The skipped import's date, 2025-01-01, is later than those of both imports added below, yet
    // it never becomes the answer.
    EXPECT_EQ(DataSnapshot::healthThrough(db), std::nullopt);
    db.execute("INSERT INTO health_imports (file, mode, export_date) VALUES ('e.zip', 'delta', '2024-05-01T10:20:30Z');");
    const auto text = DataSnapshot::healthThrough(db);
    ASSERT_TRUE(text);
    // The last seven characters are the comma, the space and "10:20"; the seconds are dropped.
    EXPECT_EQ(text->substr(text->size() - 7), ", 10:20");
    db.execute("INSERT INTO health_imports (file, mode, export_date) VALUES ('e.zip', 'full', '2024-06-02');");
    // The import of 2024-06-02 is now the newest. Its date has no time, so the text has no comma.
    EXPECT_EQ(DataSnapshot::healthThrough(db)->find(','), std::string::npos);
}

TEST(DataSnapshot, MedicationStartsComeBeforeStudiesOfTheSameDay) {
    zelt::Clinical::Medication active;
    active.id = "m1";
    active.name = "Metformin";
    active.isActive = true;
    active.takenFrom = "2024-03-05";
    active.startStated = true;
    active.firstSource.docID = "doc1";
    // Both copies keep the name and start date of the active one and differ only in the field set
    // next, so their absence from the events is due to that field alone.
    zelt::Clinical::Medication stopped = active;
    stopped.id = "m2";
    stopped.isActive = false;
    zelt::Clinical::Medication supply = active;
    supply.id = "m3";
    supply.kind = zelt::Clinical::MedicationKind::supply;
    zelt::ImagingStudy study;
    study.id = "CT";
    study.studyDate = "2024-03-05";
    const auto events = DataSnapshot::buildChartEvents({active, stopped, supply}, {study});
    // Of three medications only the active one that is not a supply gives an event; the study
    // gives the other.
    ASSERT_EQ(events.size(), 2U);
    // Both events fall on 2024-03-05, so their order comes from the kind of event, not from the
    // date.
    EXPECT_EQ(events[0].id, "med-m1");
    EXPECT_EQ(events[0].label, "Metformin started");
    EXPECT_EQ(events[0].docID, "doc1");
    EXPECT_EQ(events[1].id, "img-CT");
    EXPECT_EQ(events[1].studyID, "CT");
}

}  // namespace
}  // namespace zeltara::test
