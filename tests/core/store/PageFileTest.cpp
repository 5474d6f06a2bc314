/*
 * Checks how a model's answer for one page becomes the stored page, and how strictly both forms
 * decode. fromAnswer combines a PageOCR with what the caller knows about the page: its number,
 * whether it was sent as an image, and its own text. The result must survive toJSON and fromJSON
 * unchanged. The two types differ in what they tolerate: a stored page may lack its language, an
 * answer may not.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ZeltCore/store/PageFile.hpp"
#include "ZeltCore/util/JSONFile.hpp"

using namespace zelt;

namespace {

// The transcription is fixed so that a test can tell it from the page's own text, and handwriting
// is set to true so that a lost value would show.
PageOCR pageAnswer(std::string language, std::optional<std::string> translation) {
    PageOCR ocr;
    ocr.language = std::move(language);
    ocr.transcription = "model text";
    ocr.translationEn = std::move(translation);
    ocr.handwriting = true;
    return ocr;
}

}  // namespace

TEST(PageFile, FromAnswer) {
    // A translation is kept when the page is not in English and the text is not empty: "en" drops
    // "English again", and "sk" with "" stores none. The source is "vision" for an image and
    // "text" otherwise. A page sent as text prefers its own text and falls back to the model's
    // transcription when it has none.
    const struct {
        PageOCR answer;
        bool sentAsImage;
        std::optional<std::string> ownText;
        std::optional<std::string> translation;
        std::string source, transcription;
    } cases[] = {
        {pageAnswer("en", "English again"), true, std::nullopt, std::nullopt, "vision", "model text"},
        {pageAnswer("en", std::nullopt), true, std::nullopt, std::nullopt, "vision", "model text"},
        {pageAnswer("sk", ""), true, std::nullopt, std::nullopt, "vision", "model text"},
        {pageAnswer("sk", "Blood count"), true, std::nullopt, "Blood count", "vision", "model text"},
        {pageAnswer("sk", "Blood count"), false, "own text", "Blood count", "text", "own text"},
        {pageAnswer("sk", std::nullopt), false, std::nullopt, std::nullopt, "text", "model text"},
    };
    for (const auto& c : cases) {
        const PageFile page = PageFile::fromAnswer(c.answer, 4, c.sentAsImage, c.ownText, "ocr-model", 1);
        EXPECT_EQ(page.translationEn, c.translation) << c.answer.language;
        EXPECT_EQ(page.source, c.source);
        EXPECT_EQ(page.transcription, c.transcription);
        EXPECT_EQ(page.page, 4);
        EXPECT_EQ(page.model, "ocr-model");
        EXPECT_TRUE(page.handwriting);
        // A missing translation leaves the key out instead of writing null.
        EXPECT_EQ(page.toJSON().contains("translation_en"), c.translation.has_value());
        EXPECT_EQ(PageFile::fromJSON(page.toJSON()), page);
    }
}

TEST(PageFile, DecodingIsStrict) {
    const nlohmann::json base = nlohmann::json::parse(R"({
        "page": 2, "source": "vision", "language": "sk", "transcription": "Krvný obraz",
        "translation_en": "Blood count", "is_blank": false, "handwriting": false,
        "legibility_notes": "faint fax", "model": "m", "pipeline_version": 1
    })");
    using Edit = std::function<void(nlohmann::json&)>;
    // Values are not converted between types: 0 is no false and "2" is no page number. The
    // language may be null or absent, while pipeline_version must be there.
    const struct {
        const char* what;
        Edit edit;
        bool decodes;
    } cases[] = {
        {"as stored", [](auto&) {}, true},
        {"language null", [](auto& j) { j["language"] = nullptr; }, true},
        {"language absent", [](auto& j) { j.erase("language"); }, true},
        {"no pipeline_version", [](auto& j) { j.erase("pipeline_version"); }, false},
        {"is_blank null", [](auto& j) { j["is_blank"] = nullptr; }, false},
        {"is_blank a number", [](auto& j) { j["is_blank"] = 0; }, false},
        {"page a text", [](auto& j) { j["page"] = "2"; }, false},
        {"model a number", [](auto& j) { j["model"] = 4; }, false},
    };
    for (const auto& c : cases) {
        nlohmann::json json = base;
        c.edit(json);
        EXPECT_EQ(PageFile::fromJSON(json).has_value(), c.decodes) << c.what;
    }
    // The untouched base decodes to its real content, not merely to some value.
    EXPECT_EQ(PageFile::fromJSON(base)->page, 2);
}

TEST(PageOCR, NullableFieldsOnly) {
    const nlohmann::json base = nlohmann::json::parse(R"({
        "language": "en", "transcription": "t", "translation_en": null, "is_blank": false,
        "handwriting": true, "legibility_notes": null
    })");
    // Both nullable fields are null here, so a successful decode shows that neither null is an
    // error.
    const auto decoded = PageOCR::fromJSON(base);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->translationEn);
    EXPECT_TRUE(decoded->handwriting);

    // Each required key is tried twice, first absent and then null. Assigning through the index
    // operator puts the erased key back, so the second check sees a present null.
    for (const char* required : {"language", "transcription", "is_blank", "handwriting"}) {
        nlohmann::json json = base;
        json.erase(required);
        EXPECT_FALSE(PageOCR::fromJSON(json)) << required;
        json[required] = nullptr;
        EXPECT_FALSE(PageOCR::fromJSON(json)) << required;
    }
}
