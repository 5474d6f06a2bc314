/*
 * Checks how ChatTools describes its four tools to a model and how it answers a call by name. The
 * definitions are walked recursively as plain JSON. The dispatch tests fill a small library, give
 * run() its arguments as raw text or as parsed JSON, and look at both halves of the pair it
 * returns: the text and the ChatStep that sums the call up. Badly typed arguments are expected to
 * be replaced or dropped, not to fail the call.
 */
#include "ZeltCore/agent/ChatTools.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/core/agent/AgentLibrary.hpp"

namespace zelt {
namespace {

using json = nlohmann::json;
using test::makePage;
using ::testing::HasSubstr;

// Every object schema, at any depth, lists all its properties as required and allows no others.
void expectClosedSchemas(const json& schema, const std::string& where) {
    if (!schema.is_object()) return;
    // A nullable property has a list as its type, such as ["integer", "null"], which does not
    // equal "object" and so passes over this block; a schema with no type gives null and does the
    // same.
    if (schema.value("type", json()) == "object") {
        EXPECT_EQ(schema.at("additionalProperties"), false) << where;
        std::vector<std::string> names;
        for (const auto& [name, property] : schema.at("properties").items()) {
            names.push_back(name);
            expectClosedSchemas(property, where + "." + name);
        }
        // items() walks a json object in key order, so names is already sorted; required keeps the
        // order it was written in and must be sorted before the two can be compared.
        std::vector<std::string> required = schema.at("required").get<std::vector<std::string>>();
        std::sort(required.begin(), required.end());
        EXPECT_EQ(required, names) << where;
    }
    if (schema.contains("items")) expectClosedSchemas(schema.at("items"), where + "[]");
}

TEST(ChatToolDefinitions, FourStrictClosedFunctionsAndTheirRealtimeCopies) {
    const std::vector<json>& definitions = ChatTools::definitions();
    ASSERT_EQ(definitions.size(), 4u);
    std::vector<std::string> names;
    for (const json& definition : definitions) {
        names.push_back(definition.at("name"));
        EXPECT_EQ(definition.at("type"), "function");
        EXPECT_EQ(definition.at("strict"), true);
        expectClosedSchemas(definition.at("parameters"), definition.at("name"));
    }
    EXPECT_THAT(names, ::testing::ElementsAre("sql_query", "search_records", "read_pages", "make_chart"));
    EXPECT_EQ(definitions[1]["parameters"]["required"], json::array({"query", "limit"}));
    EXPECT_EQ(definitions[1]["parameters"]["properties"]["limit"],
              json({{"type", {"integer", "null"}}, {"description", "Max results, default 20, max 50."}}));
    EXPECT_EQ(definitions[3]["parameters"]["required"], json::array({"title", "kind", "from", "to", "series"}));
    EXPECT_EQ(definitions[3]["parameters"]["properties"]["series"]["items"]["required"],
              json::array({"label", "metric", "sql", "unit"}));
    EXPECT_FALSE(definitions[2]["parameters"]["properties"]["doc_id"].contains("description"));

    for (const json& definition : ChatTools::realtimeDefinitions()) {
        EXPECT_FALSE(definition.contains("strict"));
        EXPECT_TRUE(definition.contains("parameters"));
    }
    // The list is handed out by reference, so making the realtime copies must not have taken
    // "strict" out of it.
    EXPECT_TRUE(ChatTools::definitions()[0].contains("strict"));
}

class ChatToolDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<PageFile> pages;
        for (int page = 1; page <= 3; ++page) pages.push_back(makePage(page, "en", "Glucose page"));
        library.add({.id = "cccc000000000001", .path = "glucose.pdf", .title = "Blood test", .date = "2024-01-01",
                     .pages = pages});
        // Sixty matching documents are more than the largest limit, so a clamp to 50 shows. The
        // last two hex digits count them: i = 59 gives 59 / 16 = 3 and 59 % 16 = 11, so the id
        // ends in 3b.
        for (int i = 0; i < 60; ++i) {
            const std::string id = "dddd0000000000" + std::string(1, "0123456789abcdef"[i / 16]) + "0123456789abcdef"[i % 16];
            library.add({.id = id, .path = id + ".pdf", .title = "Note", .pages = {makePage(1, "en", "glucose")}});
        }
        tools = std::make_unique<ChatTools>(library.library());
    }

    // Counts results by lines: each is a heading line and an excerpt line, with no line break
    // after the last. Twenty results have 39 breaks, and (39 + 1) / 2 = 20.
    std::size_t blocks(const std::string& arguments) {
        const std::string text = tools->run("search_records", arguments).first;
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') + 1) / 2;
    }

    test::AgentLibrary library;
    std::unique_ptr<ChatTools> tools;
};

TEST_F(ChatToolDispatch, SearchLimitIsClampedAndDefaults) {
    // Whole numbers are pulled into 1 to 50; null, a fraction, a string or a missing limit gives
    // 20. The 0 marks arguments that are not JSON: they leave no query and get the no-match text.
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {R"({"query": "glucose", "limit": 200})", 50}, {R"({"query": "glucose", "limit": null})", 20},
        {R"({"query": "glucose", "limit": 2.5})", 20}, {R"({"query": "glucose", "limit": 0})", 1},
        {R"({"query": "glucose"})", 20},               {R"({"query": "glucose", "limit": "3"})", 20},
        {"not json", 0}};
    for (const auto& [arguments, expected] : cases) {
        if (expected == 0) {
            EXPECT_EQ(tools->run("search_records", arguments).first,
                      "No matches. Try other words, Slovak terms, or prefixes with *.");
        } else {
            EXPECT_EQ(blocks(arguments), expected) << arguments;
        }
    }
    const ChatStep step = tools->run("search_records", std::string(R"({"query": "glucose", "limit": 1})")).second;
    EXPECT_EQ(step.summary, "Searched: glucose");
    EXPECT_EQ(step.detail, "glucose");
}

TEST_F(ChatToolDispatch, StepsOfEachTool) {
    // Of the pages, the string is dropped and 3.7 is cut to 3, so pages 1 and 3 are read. The
    // summary names the document by its title, the detail by its id.
    const auto [pagesText, pagesStep] =
        tools->run("read_pages", std::string(R"({"doc_id": "cccc000000000001", "pages": [1, "2", 3.7], "language": "en"})"));
    EXPECT_EQ(pagesStep.tool, "read_pages");
    EXPECT_EQ(pagesStep.summary, "Read Blood test p.1,3");
    EXPECT_EQ(pagesStep.detail, "cccc000000000001 [1, 3] en");
    EXPECT_EQ(pagesStep.resultPreview, pagesText);
    EXPECT_THAT(pagesText, HasSubstr("=== Page 3"));
    EXPECT_THAT(pagesText, ::testing::Not(HasSubstr("=== Page 2")));

    const auto [unknownText, unknownStep] = tools->run("read_pages", json{{"doc_id", "zz"}, {"pages", json::array()}});
    EXPECT_EQ(unknownText, "No document with id zz.");
    EXPECT_EQ(unknownStep.summary, "Read zz");
    EXPECT_EQ(unknownStep.detail, "zz [] en");

    const std::string wide = "SELECT hex(zeroblob(200)) AS a, hex(zeroblob(200)) AS b";
    const auto [sqlText, sqlStep] = tools->run("sql_query", json{{"sql", wide}});
    EXPECT_EQ(sqlStep.summary, "Queried the database");
    EXPECT_EQ(sqlStep.detail, wide);
    // Each cell is 200 bytes in hex, 400 characters, the most a cell may hold uncut. The header
    // takes 4 characters and the row 400 + 1 + 400 + 1 = 802, together 806, so the preview has to
    // stop at 600.
    EXPECT_EQ(sqlText.size(), 806u);
    EXPECT_EQ(sqlStep.resultPreview, sqlText.substr(0, 600));

    const auto [capitalText, capitalStep] = tools->run("SQL_QUERY", json{{"sql", "SELECT 1"}});
    EXPECT_EQ(capitalText, "Unknown tool SQL_QUERY");
    EXPECT_EQ(capitalStep.summary, "Unknown tool");
    EXPECT_EQ(capitalStep.detail, "");
    EXPECT_EQ(capitalStep.resultPreview, "");

    EXPECT_EQ(tools->run("sql_query", json::object()).first, "Error: only SELECT queries are allowed.");
    EXPECT_NE(tools->run("sql_query", json::object()).second.id, tools->run("sql_query", json::object()).second.id);
}

}  // namespace
}  // namespace zelt
