/*
 * Checks the conversion of key names between camel case and snake case, on single names and
 * through whole JSON values. Names that survive both directions are kept apart from those that do
 * not, because a stored key of the second sort would not lead back to its field.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ZeltCore/util/JSONKeys.hpp"

using namespace zelt;

// Digits do not start a new word: "icd10" and "sha256" stay whole.
TEST(JSONKeys, KeyNamesRoundTripThroughSnakeCase) {
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"extractionModel", "extraction_model"}, {"pdfPasswords", "pdf_passwords"},
        {"pushToTalk", "push_to_talk"},           {"openaiApiKey", "openai_api_key"},
        {"concurrency", "concurrency"},           {"icd10", "icd10"},
        {"sha256", "sha256"},                     {"valueNum", "value_num"},
        {"_privateName", "_private_name"},        {"trailing__", "trailing__"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(snakeCaseKey(c.name), c.key) << c.name;
        EXPECT_EQ(camelCaseKey(c.key), c.name) << c.key;
    }
}

TEST(JSONKeys, CapitalRunsFormOneWord) {
    // These names do not survive the round trip, which is why such fields get another key name.
    EXPECT_EQ(snakeCaseKey("openaiAPIKey"), "openai_api_key");
    // The way back would give "pageUrl".
    EXPECT_EQ(snakeCaseKey("pageURL"), "page_url");
    // The last capital of a run belongs to the next word when small letters follow, so the split
    // falls before "Path".
    EXPECT_EQ(snakeCaseKey("URLPath"), "url_path");
    EXPECT_EQ(snakeCaseKey("ABC"), "abc");
    EXPECT_EQ(snakeCaseKey("Title"), "title");
    EXPECT_EQ(snakeCaseKey("_Leading"), "_leading");
}

TEST(JSONKeys, ReadingConversion) {
    const struct {
        const char* key;
        const char* name;
    } cases[] = {
        {"ocrModel", "ocrModel"},          // camel case already: unchanged
        {"OCR_MODEL", "ocrModel"},         // pieces are re-cased
        {"ocr__model", "ocrModel"},        // empty pieces dropped
        {"_ocr_model_", "_ocrModel_"},     // surrounding underscores stay
        {"___", "___"},
        {"value_num2", "valueNum2"},
    };
    for (const auto& c : cases) EXPECT_EQ(camelCaseKey(c.key), c.name) << c.key;
}

TEST(JSONKeys, ConvertsNestedObjectKeys) {
    // "items" is an array holding an object and a number, so the conversion has to go through
    // arrays as well. Texts that are values, such as "x", stay unchanged.
    const nlohmann::json camel = {{"pushToTalk", true}, {"items", {{{"valueNum", 1}}, 2}}, {"user", {{"duplicateOf", "x"}}}};
    const nlohmann::json snake = withSnakeCaseKeys(camel);
    EXPECT_EQ(snake, (nlohmann::json{{"push_to_talk", true},
                                     {"items", {{{"value_num", 1}}, 2}},
                                     {"user", {{"duplicate_of", "x"}}}}));
    EXPECT_EQ(withCamelCaseKeys(snake), camel);
}
