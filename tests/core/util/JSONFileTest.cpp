/*
 * Checks how JSON values are written, stored and read back. The pretty encoding has to be the same
 * for equal values, and the compact one must be obtainable from its text. File reads turn bad
 * content into an empty result, whereas JSONObjectReader throws when a field is missing or of the
 * wrong kind, unless it was asked for as optional and is null or absent.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ZeltCore/util/JSONFile.hpp"
#include "ZeltCore/util/JSONObjectReader.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;

TEST(JSONFile, LayoutIsPrettySortedAndKeepsSlashes) {
    // The two objects get the same keys in opposite order, so equal texts show that insertion
    // order has no effect.
    nlohmann::json a = nlohmann::json::object();
    a["path"] = "Zelt/Data";
    a["concurrency"] = 2;
    a["b_list"] = {1.5, "x"};
    nlohmann::json b = nlohmann::json::object();
    b["b_list"] = {1.5, "x"};
    b["concurrency"] = 2;
    b["path"] = "Zelt/Data";

    const std::string text = encodeJSON(a);
    EXPECT_EQ(text, encodeJSON(b));
    EXPECT_EQ(text, "{\n  \"b_list\": [\n    1.5,\n    \"x\"\n  ],\n  \"concurrency\": 2,\n  \"path\": \"Zelt/Data\"\n}");
    EXPECT_EQ(encodeCompactJSON(nlohmann::json{"a/b", "c"}), "[\"a/b\",\"c\"]");
}

// The compact form taken from the written text is the value's own compact encoding: spaces,
// quotes, backslashes and line ends inside texts stay as they are.
TEST(JSONFile, TheCompactFormOfWrittenTextIsTheValuesCompactEncoding) {
    // In these braces a list whose items are all pairs starting with a text becomes an object, and
    // other lists become arrays; "tags" in the third value is therefore an array of two texts.
    const nlohmann::json values[] = {
        nlohmann::json::object(),
        nlohmann::json::array(),
        {{"title", "Blood count, \"March\"  2024"}, {"notes", "line 1\nline 2\t\\ end "}, {"tags", {"a b", ""}}},
        {{"user", {{"tags", nlohmann::json::array()}, {"extra", nlohmann::json::object()}, {"ignored", true}}},
         {"page_count", nullptr}, {"byte_size", 1234567}, {"ratio", -0.25}, {"name", "Správa: \\\""}},
        {{"name", std::string("scan\xff.pdf")}},
    };
    for (const nlohmann::json& value : values) {
        EXPECT_EQ(compactFromEncoded(encodeJSON(value)), encodeCompactJSON(value)) << encodeJSON(value);
    }
}

TEST(JSONFile, InvalidUTF8IsReplacedNotThrown) {
    const nlohmann::json value = {{"name", std::string("scan\xff.pdf")}};
    // The three bytes are U+FFFD in UTF-8. By default nlohmann's dump throws on an invalid byte,
    // so a plain call would fail here.
    EXPECT_EQ(encodeJSON(value), "{\n  \"name\": \"scan\xef\xbf\xbd.pdf\"\n}");
}

TEST(JSONFile, WritesAtomicallyAndReadsBack) {
    test::TempDir dir;
    const auto file = dir / "settings.json";
    const nlohmann::json value = {{"number", 7.0}, {"text", "Š/ä"}};
    writeJSONFile(file, value, {.privateFile = true});
    EXPECT_EQ(readJSONFile(file), value);
    struct stat info{};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A folder that does not exist: the write fails and nothing is created.
    EXPECT_THROW(writeJSONFile(dir / "missing" / "x.json", value), FileWriteError);
}

TEST(JSONFile, BadFilesReadAsNothing) {
    test::TempDir dir;
    writeFileAtomically(dir / "truncated.json", "{\"a\": [1, 2");
    writeFileAtomically(dir / "bytes.json", "{\"a\": \"\xff\"}");
    // Two documents in one file: a parser that stopped after the first would accept it.
    writeFileAtomically(dir / "two.json", "{} {}");
    EXPECT_FALSE(readJSONFile(dir / "missing.json"));
    EXPECT_FALSE(readJSONFile(dir / "truncated.json"));
    EXPECT_FALSE(readJSONFile(dir / "bytes.json"));
    EXPECT_FALSE(readJSONFile(dir / "two.json"));
    EXPECT_FALSE(readJSONFile(dir.path()));  // a folder
}

TEST(JSONObjectReader, ChecksKindsAndFindsCamelCaseKeys) {
    // "big" is 2^64 - 1, too large for a signed 64-bit integer, while 7.0 has no fraction and
    // reads as the integer 7. "local" lacks both the "T" and the zone.
    const nlohmann::json value = nlohmann::json::parse(R"({
        "ocrModel": "m", "page": 7.0, "big": 18446744073709551615, "value_num": 7,
        "gone": null, "when": "2024-01-02T03:04:05Z", "local": "2024-01-02 03:04:05"
    })");
    const JSONObjectReader reader(value);
    EXPECT_EQ(reader.text("ocr_model"), "m");
    EXPECT_EQ(reader.integer("page"), 7);
    EXPECT_EQ(reader.number("value_num"), 7.0);
    // Null and absent are the same to the optional readers, but the required text("gone") below
    // throws. A value of the wrong kind throws even from an optional reader.
    EXPECT_EQ(reader.optionalText("gone"), std::nullopt);
    EXPECT_EQ(reader.optionalText("absent"), std::nullopt);
    EXPECT_TRUE(reader.optionalDate("when"));
    EXPECT_THROW(reader.text("gone"), JSONDecodeError);
    EXPECT_THROW(reader.integer("big"), JSONDecodeError);
    EXPECT_THROW(reader.optionalInteger("ocr_model"), JSONDecodeError);
    EXPECT_THROW(reader.optionalBoolean("page"), JSONDecodeError);
    EXPECT_THROW(reader.optionalDate("local"), JSONDecodeError);
    EXPECT_THROW(reader.optionalTexts("ocr_model"), JSONDecodeError);
    EXPECT_THROW(JSONObjectReader(nlohmann::json::array()), JSONDecodeError);
}
