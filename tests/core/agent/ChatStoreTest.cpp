/*
 * Checks how conversations are kept as JSON files, one per id, in a folder under a temporary root.
 * Transcripts built with fixed clocks are saved, loaded, listed, removed and exported as Markdown.
 * Several tests write files past the store, to pin the stored form and to show what happens to
 * files that do not read. The rule behind many of them is that a conversation already on disk is
 * not lost to a failed or a later save.
 */
#include "ZeltCore/agent/ChatStore.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "ZeltCore/agent/ChatReadError.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "ZeltCore/util/Text.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

using json = nlohmann::json;
using namespace std::chrono;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Times on one fixed day in UTC, so that the expected file texts can be written out by hand.
Instant at(int hour, int minute = 0, int second = 0) {
    return sys_days{2025y / 3 / 14} + hours(hour) + minutes(minute) + seconds(second);
}

// The instant is captured by value, so the clock stays valid after the call returns.
Clock fixed(Instant instant) {
    return [instant] { return instant; };
}

// Two messages, the second with a follow-up, a step without a chart and a step with one. Tests
// rely on this shape: a summary counts 2 messages, and messages[1].steps[1] is the step that has
// the chart.
ChatTranscript conversation(const std::string& title, Instant updated) {
    ChatTranscript transcript(title, fixed(at(8)));
    transcript.updatedAt = updated;
    ChatTranscript::Message question("user", "How is my LDL?", false, fixed(at(8, 0, 1)));
    ChatTranscript::Message answer("assistant", "It fell to 2.9 mmol/L.", true, fixed(at(8, 0, 9)));
    answer.followUps = {"What about HDL?"};
    // The first point has source, document and page, the second none of them, so both forms of a
    // point are stored.
    ChatChart chart{"LDL", "line", {{"LDL", "mmol/L", "document", {{"2024-01-02", 3.4, "Lab", "abcdabcdabcdabcd", 2},
                                                                    {"2024-06", 2.9, {}, {}, {}}}}}};
    answer.steps = {ChatStep("sql_query", "Queried the database", "SELECT 1", "x\n1\n"),
                    ChatStep("make_chart", "Charted: LDL", "LDL", "Chart", chart)};
    transcript.messages = {question, answer};
    return transcript;
}

// The root is declared before the store because the store's path is made from it, and members are
// built in that order. Being destroyed last, the root also outlives the store.
class ChatStoreTest : public ::testing::Test {
protected:
    test::TempDir root;
    ChatStore store{LibraryPaths(root.path())};
};

TEST_F(ChatStoreTest, RoundTripKeepsEveryFieldAndWritesTheFileForm) {
    EXPECT_EQ(store.directory(), root.path() / "Zelt" / "Data" / "chats");
    // Listing a folder that does not exist gives an empty list and must not create the folder.
    EXPECT_THAT(store.list(), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(store.directory()));

    ChatTranscript transcript = conversation("LDL", at(9, 30));
    transcript.messages[0].date += milliseconds(700);  // fractions of a second are not written
    store.save(transcript);
    // The fraction is cut off, not rounded: 08:00:01.7 reads back as 08:00:01, where rounding
    // would give 08:00:02.
    transcript.messages[0].date = at(8, 0, 1);
    EXPECT_EQ(store.load(transcript.id), transcript);
    // An id in lower case finds the same conversation, and the loaded value still has the id as it
    // was saved.
    EXPECT_EQ(store.load(text::lower(transcript.id)), transcript);

    // Read without the store, since a wrong key used for both writing and reading would pass the
    // round trip unseen.
    const json file = *readJSONFile(store.directory() / (transcript.id + ".json"));
    EXPECT_EQ(file["created_at"], "2025-03-14T08:00:00Z");
    const json& answer = file["messages"][1];
    EXPECT_EQ(answer["follow_ups"], json::array({"What about HDL?"}));
    EXPECT_EQ(answer["is_error"], false);
    // Values that are not set are left out of the file instead of written as null; the same holds
    // for source, document and page of the second point below.
    EXPECT_FALSE(answer["steps"][0].contains("chart"));
    EXPECT_EQ(answer["steps"][0]["result_preview"], "x\n1\n");
    EXPECT_EQ(answer["steps"][1]["chart"]["series"][0]["points"][1], json({{"date", "2024-06"}, {"value", 2.9}}));
    EXPECT_EQ(answer["steps"][1]["chart"]["series"][0]["points"][0]["doc_id"], "abcdabcdabcdabcd");
    // Empty lists, by contrast, are written as [].
    EXPECT_EQ(file["messages"][0]["steps"], json::array());
    EXPECT_EQ(file["messages"][0]["follow_ups"], json::array());
}

// A conversation file as the system writes it reads into exactly this value and is written
// back unchanged; ids in lower case read in their canonical form.
TEST_F(ChatStoreTest, AStoredFileReadsAndIsWrittenBackUnchanged) {
    const std::string id = "0F8E2A1C-3B4D-4E5F-8A9B-0C1D2E3F4A5B";
    // In a raw string the \n inside result_preview stays a backslash and a letter, and the JSON
    // parser turns it into a line break. That is why the expected step below is written with an
    // ordinary string.
    const std::string text = R"({
  "created_at": "2025-03-14T08:00:00Z",
  "id": "0F8E2A1C-3B4D-4E5F-8A9B-0C1D2E3F4A5B",
  "messages": [
    {"date": "2025-03-14T08:00:01Z", "follow_ups": [], "id": "11111111-2222-4333-8444-555555555555",
     "is_error": false, "role": "user", "spoken": false, "steps": [], "text": "How is my LDL?"},
    {"date": "2025-03-14T08:00:09Z", "follow_ups": ["What about HDL?"], "id": "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE",
     "is_error": true, "role": "assistant", "spoken": true, "text": "It fell to 2.9 mmol/L.",
     "steps": [
       {"detail": "SELECT 1", "id": "12345678-9ABC-4DEF-8123-456789ABCDEF", "result_preview": "x\n1\n",
        "summary": "Queried the database", "tool": "sql_query"},
       {"chart": {"kind": "line", "series": [{"label": "LDL", "origin": "document", "unit": "mmol/L", "points": [
           {"date": "2024-01-02", "doc_id": "abcdabcdabcdabcd", "page": 2, "source": "Lab", "value": 3.4},
           {"date": "2024-06", "value": 2.9}]}], "title": "LDL"},
        "detail": "LDL", "id": "FEDCBA98-7654-4321-8FED-CBA987654321", "result_preview": "Chart",
        "summary": "Charted: LDL", "tool": "make_chart"}]}
  ],
  "title": "LDL",
  "updated_at": "2025-03-14T09:30:00Z"
})";
    // Built field by field, because the ids and times must be those of the file.
    ChatTranscript expected;
    expected.id = id;
    expected.title = "LDL";
    expected.createdAt = at(8);
    expected.updatedAt = at(9, 30);
    ChatTranscript::Message question;
    question.id = "11111111-2222-4333-8444-555555555555";
    question.role = "user";
    question.text = "How is my LDL?";
    question.date = at(8, 0, 1);
    ChatTranscript::Message answer;
    answer.id = "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE";
    answer.role = "assistant";
    answer.text = "It fell to 2.9 mmol/L.";
    answer.isError = true;
    answer.spoken = true;
    answer.followUps = {"What about HDL?"};
    answer.date = at(8, 0, 9);
    ChatStep query("sql_query", "Queried the database", "SELECT 1", "x\n1\n");
    query.id = "12345678-9ABC-4DEF-8123-456789ABCDEF";
    ChatStep chart("make_chart", "Charted: LDL", "LDL", "Chart",
                   ChatChart{"LDL", "line", {{"LDL", "mmol/L", "document", {{"2024-01-02", 3.4, "Lab", "abcdabcdabcdabcd", 2},
                                                                            {"2024-06", 2.9, {}, {}, {}}}}}});
    chart.id = "FEDCBA98-7654-4321-8FED-CBA987654321";
    answer.steps = {query, chart};
    expected.messages = {question, answer};

    // Nothing has been saved yet, so the folder has to be made before a file can be written into
    // it.
    std::filesystem::create_directories(store.directory());
    writeFileAtomically(store.directory() / (id + ".json"), text);
    EXPECT_EQ(store.load(id), expected);
    store.save(expected);
    // Compares parsed values, so the order of keys and the spacing do not matter.
    EXPECT_EQ(readJSONFile(store.directory() / (id + ".json")), json::parse(text));

    std::string lower = text;
    // 36 is the length of a UUID in its text form. Just the id of the chart step changes, which
    // shows that ids nested in messages are brought to upper case too.
    lower.replace(lower.find("FEDCBA98-7654-4321-8FED-CBA987654321"), 36, "fedcba98-7654-4321-8fed-cba987654321");
    writeFileAtomically(store.directory() / (id + ".json"), lower);
    EXPECT_EQ(store.load(id), expected);
}

TEST_F(ChatStoreTest, FilesThatAreNotConversationsAreLeftOut) {
    const ChatTranscript kept = conversation("Kept", at(10));
    store.save(kept);
    // An unknown key is tolerated: the file still reads and is listed as Kept.
    json extra = kept.toJSON();
    extra["unknown"] = 1;
    json missing = conversation("Missing", at(11)).toJSON();
    // A missing key is not tolerated, although a default for it would be easy to find.
    missing["messages"][0].erase("spoken");
    json fraction = conversation("Fraction", at(11)).toJSON();
    // A fraction of a second makes the time unreadable, and with it the file, while the offset
    // below is accepted: 13:00 at +02:00 is 11:00 UTC.
    fraction["updated_at"] = "2025-03-14T11:00:00.5Z";
    json offset = conversation("Offset", at(11)).toJSON();
    offset["updated_at"] = "2025-03-14T13:00:00+02:00";
    writeFileAtomically(store.directory() / (kept.id + ".json"), extra.dump());
    writeFileAtomically(store.directory() / "missing.json", missing.dump());
    writeFileAtomically(store.directory() / "fraction.json", fraction.dump());
    writeFileAtomically(store.directory() / "offset.json", offset.dump());
    // A sound conversation that would come first by its time of 12:00, but the ending in capitals
    // keeps it out of the list and out of the unreadable files as well.
    writeFileAtomically(store.directory() / "upper.JSON", conversation("Upper", at(12)).toJSON().dump());
    writeFileAtomically(store.directory() / "notes.txt", "hello");
    writeFileAtomically(store.directory() / "broken.json", "{");

    const std::vector<ChatStore::Summary> summaries = store.list();
    // Kept and Offset remain. The latter sits in offset.json, so a file need not be named after
    // its id to be listed.
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries[0].title, "Offset");
    EXPECT_EQ(summaries[0].updatedAt, at(11));
    EXPECT_EQ(summaries[1], (ChatStore::Summary{kept.id, "Kept", at(10), 2}));

    // The listing names the conversation files that did not read; other files are not its own.
    ChatStore::Listing listing = store.listing();
    EXPECT_EQ(listing.conversations, summaries);
    // A folder is read in no fixed order, so the paths are sorted before they are compared in
    // sequence.
    std::sort(listing.unreadable.begin(), listing.unreadable.end());
    EXPECT_THAT(listing.unreadable, ElementsAre(store.directory() / "broken.json", store.directory() / "fraction.json",
                                                store.directory() / "missing.json"));
    EXPECT_FALSE(listing.folderFailure);
}

TEST_F(ChatStoreTest, NoFolderIsNoConversationAndAFolderThatDoesNotListIsAFailure) {
    // No folder yet is the normal state before the first save, so the listing is empty and reports
    // no failure.
    EXPECT_EQ(store.listing(), ChatStore::Listing{});
    // Makes just the parent, so that an ordinary file can take the place of the folder.
    std::filesystem::create_directories(store.directory().parent_path());
    writeFileAtomically(store.directory(), "not a folder");
    const ChatStore::Listing listing = store.listing();
    EXPECT_THAT(listing.conversations, IsEmpty());
    EXPECT_TRUE(listing.folderFailure);
}

TEST_F(ChatStoreTest, ListingOrderSavingAgainAndDeleting) {
    const ChatTranscript older = conversation("Older", at(9));
    ChatTranscript newer = conversation("Newer", at(10));
    store.save(older);
    store.save(newer);
    newer.title = "Renamed";
    newer.messages.pop_back();
    // Moves the time back from 10:00 to 08:00. The second save replaces the first one under the
    // same id, and the list, newest first, now puts Older at 09:00 ahead.
    newer.updatedAt = at(8);
    store.save(newer);

    const std::vector<ChatStore::Summary> summaries = store.list();
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries[0].title, "Older");
    EXPECT_EQ(summaries[1], (ChatStore::Summary{newer.id, "Renamed", at(8), 1}));

    store.remove(newer.id);
    // Removing an unknown id, or text that is no id at all, does nothing and does not throw.
    store.remove("00000000-0000-4000-8000-000000000000");
    store.remove("../../outside");
    EXPECT_EQ(store.list().size(), 1u);
    EXPECT_FALSE(store.load(newer.id));
    // Joined to the folder as a path, this text would lead to the file of the older conversation,
    // which exists. The empty result shows that it is not taken as an id.
    EXPECT_FALSE(store.load("../chats/" + older.id));
}

TEST_F(ChatStoreTest, AFileThatDoesNotReadIsKeptAsideInsteadOfOverwritten) {
    const ChatTranscript transcript = conversation("Mine", at(9));
    std::filesystem::create_directories(store.directory());
    const std::filesystem::path file = store.directory() / (transcript.id + ".json");
    writeFileAtomically(file, "{\"id\": \"damaged");
    // Opened, it is said to be there and not to read, unlike a conversation that has no file.
    EXPECT_THROW(store.load(transcript.id), ChatReadError);
    EXPECT_EQ(store.load("00000000-0000-4000-8000-000000000000"), std::nullopt);
    store.save(transcript);
    // The damaged text is moved aside before the new file is written. The second time that name is
    // taken, so "-2" is added and the first copy survives.
    EXPECT_EQ(readFile(std::filesystem::path(file.string() + ".unreadable")), "{\"id\": \"damaged");
    writeFileAtomically(file, "second damage");
    store.save(transcript);
    EXPECT_EQ(readFile(std::filesystem::path(file.string() + ".unreadable-2")), "second damage");
    EXPECT_EQ(store.load(transcript.id), transcript);
    // The copies set aside do not end in .json, so the list still has one conversation.
    EXPECT_EQ(store.list().size(), 1u);
}

TEST_F(ChatStoreTest, AChartValueThatIsNotFiniteFailsTheSaveAndKeepsTheOldFile) {
    ChatTranscript transcript = conversation("Mine", at(9));
    store.save(transcript);
    transcript.title = "Changed";
    // JSON has no form for NaN, so the save must throw. The title was changed too, and reading
    // "Mine" afterwards shows that nothing of the new state reached the file.
    transcript.messages[1].steps[1].chart->series[0].points[0].value = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(store.save(transcript), ChatEncodeError);
    EXPECT_EQ(store.load(transcript.id)->title, "Mine");
}

TEST_F(ChatStoreTest, MarkdownExport) {
    ChatTranscript transcript("Cholesterol", fixed(at(8)));
    // These messages get no fixed clock, because the export prints the date of the conversation
    // and no message times.
    transcript.messages = {ChatTranscript::Message("user", "How is my LDL?", false),
                           ChatTranscript::Message("assistant", "", false),
                           ChatTranscript::Message("assistant", "It fell.\nSee the chart.", true)};
    // The assistant's empty message is left out. The user's text follows its label on the same
    // line, the assistant's starts a paragraph of its own, and "(voice)" comes from the spoken
    // flag.
    EXPECT_EQ(ChatStore::markdown(transcript),
              "# Cholesterol\n"
              "\n"
              "_Zelt conversation, 2025-03-14_\n"
              "\n"
              "**You:** How is my LDL?\n"
              "\n"
              "**Assistant (voice):**\n"
              "\n"
              "It fell.\nSee the chart.\n");
    transcript.messages.clear();
    // Without messages the heading and the date line remain, with one line break at the end.
    EXPECT_EQ(ChatStore::markdown(transcript), "# Cholesterol\n\n_Zelt conversation, 2025-03-14_\n");
}

}  // namespace
}  // namespace zelt
