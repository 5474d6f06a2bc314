/*
 * Checks ImagingStudy in two parts: its JSON form, which has to survive a round trip byte for byte
 * and reject malformed input, and the texts derived from its fields for display, such as modality,
 * body part, institution and title. fullStudy supplies a richly filled record for the JSON and
 * hash tests, and studyOf a small one with chosen file names for the display tests. Most display
 * tests are tables, so a new rule usually means a new row. The last test guards the lookup tables
 * behind those texts.
 */
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "ZeltCore/imaging/ImagingStudy.hpp"
#include "ZeltCore/imaging/ImagingTables.hpp"
#include "ZeltCore/util/Text.hpp"

using namespace zelt;
using nlohmann::json;

namespace {

// The second series has no number or modality and the second viewer no preview, so absent values
// inside lists are covered too. DecodingIsStrict changes entries by index and relies on there
// being two series, one stack with two files, and two viewers.
ImagingStudy fullStudy() {
    return ImagingStudy{
        .id = "Disky/MR kolena 2023",
        .path = "Disky/MR kolena 2023",
        .modality = "CT, MR",
        .studyDate = "2023-01-05",
        .description = "MR kolena ľavého",
        .bodyPart = "KNEE",
        .institution = "Fakultná nemocnica Trnava",
        .dicomSeries = {{.number = 3, .description = "T1 sag", .modality = "MR", .imageCount = 24},
                        {.number = std::nullopt, .description = "Series", .modality = std::nullopt, .imageCount = 1}},
        .imageStacks = {{.name = "Images",
                         .folder = "Disky/MR kolena 2023",
                         .files = {"Disky/MR kolena 2023/knee_lat.png", "Disky/MR kolena 2023/knee_ap.png"}}},
        .viewers = {{.title = "Prehliadač", .path = "Disky/MR kolena 2023/index.html",
                     .preview = "Disky/MR kolena 2023/index-preview.png"},
                    {.title = "3D", .path = "Disky/MR kolena 2023/3D/view.html", .preview = std::nullopt}},
        .reportDocumentIds = {"doc-1", "doc-2"},
        .relatedDocumentIds = std::vector<std::string>{"doc-7"},
    };
}

// Each inner list becomes one stack, named S0, S1 and so on with the folder "CD/S0", "CD/S1". The
// folder comes from the index alone and need not agree with the paths of the files. The id and
// path are both "CD", which matters to tests that pass "CD" as the description.
ImagingStudy studyOf(std::vector<std::vector<std::string>> stacks, std::optional<std::string> bodyPart = std::nullopt,
                     std::optional<std::string> description = std::nullopt) {
    ImagingStudy study{.id = "CD", .path = "CD", .description = std::move(description), .bodyPart = std::move(bodyPart)};
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        study.imageStacks.push_back({.name = "S" + std::to_string(i), .folder = "CD/S" + std::to_string(i),
                                     .files = std::move(stacks[i])});
    }
    return study;
}

}  // namespace

TEST(ImagingStudy, JSONUsesSortedSnakeCaseKeysAndOmitsAbsentFields) {
    const ImagingStudy study{
        .id = "Discs/CD 1",
        .path = "Discs/CD 1",
        .modality = "MR",
        .dicomSeries = {{.number = 3, .description = "T1", .imageCount = 20}},
        .viewers = {{.title = "Viewer", .path = "Discs/CD 1/index.html"}},
        .reportDocumentIds = {"a"},
    };
    // Compares the whole text, so the two-space indent and the key order count as well. Absent
    // optional fields leave no key, while an empty list is still written, as image_stacks shows.
    EXPECT_EQ(study.toJSONText(), R"({
  "dicom_series": [
    {
      "description": "T1",
      "image_count": 20,
      "number": 3
    }
  ],
  "id": "Discs/CD 1",
  "image_stacks": [],
  "modality": "MR",
  "path": "Discs/CD 1",
  "report_document_ids": [
    "a"
  ],
  "viewers": [
    {
      "path": "Discs/CD 1/index.html",
      "title": "Viewer"
    }
  ]
})");
}

TEST(ImagingStudy, JSONRoundTrip) {
    const ImagingStudy study = fullStudy();
    const std::string text = study.toJSONText();
    EXPECT_EQ(ImagingStudy::fromJSONText(text), study);
    // Equal records alone would not show that the text is stable; writing the record that was read
    // has to give the same bytes again.
    EXPECT_EQ(ImagingStudy::fromJSONText(text)->toJSONText(), text);

    // An empty list of related documents is not the same as none at all.
    ImagingStudy noRelated = study;
    noRelated.relatedDocumentIds = std::vector<std::string>{};
    EXPECT_EQ(ImagingStudy::fromJSON(noRelated.toJSON()), noRelated);
    // Now absent instead of empty. The key must then be missing, since an empty list in its place
    // would read back as a different record.
    noRelated.relatedDocumentIds.reset();
    EXPECT_EQ(ImagingStudy::fromJSON(noRelated.toJSON()), noRelated);
    EXPECT_FALSE(noRelated.toJSON().contains("related_document_ids"));
}

// File names are bytes: a disc unpacked from an old archive names its pictures in Latin-1. The
// stored text is UTF-8 with such names shown with a replacement character, and reading it
// back gives every name's own bytes, so that each path still names its file.
TEST(ImagingStudy, NamesThatAreNotUTF8AreStoredExactly) {
    // The literal is split because a hexadecimal escape takes in as many digits as follow: without
    // the break, the "a" of "ast" would become part of \xE8.
    const std::string disc = "Disky/MR \xE8" "ast";  // "MR část" in Latin-2
    // The preview mixes a single-byte \xE1 with a UTF-8 "ľ", so the string as a whole is not
    // UTF-8. "Images" and "index" are plain ASCII and need no bytes stored.
    const ImagingStudy study{
        .id = disc,
        .path = disc,
        .description = disc,
        .imageStacks = {{.name = "Kolen\xE1", .folder = disc + "/Kolen\xE1",
                         .files = {disc + "/Kolen\xE1/lev\xE9.png", disc + "/Kolen\xE1/prav\xE9.png"}},
                        {.name = "Images", .folder = disc, .files = {disc + "/a.png"}}},
        .viewers = {{.title = "index", .path = disc + "/index.html", .preview = disc + "/n\xE1hľad.png"}},
    };
    const std::string text = study.toJSONText();
    EXPECT_TRUE(text::isValidUTF8(text));
    const json stored = json::parse(text);
    // Each byte that is not valid UTF-8 turns into one replacement character. Different names can
    // therefore look the same in the text, which is why the bytes are kept separately.
    EXPECT_EQ(stored["image_stacks"][0]["files"][0], "Disky/MR \uFFFDast/Kolen\uFFFD/lev\uFFFD.png");
    EXPECT_EQ(stored["image_stacks"][1]["files"][0], "Disky/MR \uFFFDast/a.png");
    // The fallback to an empty object lets a missing key fail the checks below instead of
    // throwing.
    const json bytes = stored.value("name_bytes", json::object());
    // The id, path and description make 3, the first stack's name, folder and two files 4, the
    // second stack's folder and file 2, and the viewer's path and preview 2.
    EXPECT_EQ(bytes.size(), 11u);  // every place of a name that is not UTF-8, and only those
    // The key is a JSON pointer into the same document; this one leads to the second file of the
    // first stack.
    EXPECT_EQ(bytes.value("/image_stacks/0/files/1", ""), "RGlza3kvTVIg6GFzdC9Lb2xlbuEvcHJhdukucG5n");

    const auto read = ImagingStudy::fromJSONText(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, study);
    EXPECT_EQ(read->toJSONText(), text);
    EXPECT_FALSE(fullStudy().toJSON().contains("name_bytes"));  // UTF-8 names are written as they always were
}

TEST(ImagingStudy, DecodingIsStrict) {
    // One change to a valid record, and whether the result should still decode. The name is
    // printed when the check fails.
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        bool decodes;
    };
    // Optional fields may be missing or null and unknown keys are ignored, but a required field
    // that is missing or of the wrong type rejects the whole record. 9223372036854775808 is one
    // more than a signed 64-bit integer can hold. Name bytes must be valid base64 under a pointer
    // that starts with "/" and leads to an existing text: "/viewers/7/path" fails because there
    // are two viewers.
    const Case cases[] = {
        {"unchanged", [](json&) {}, true},
        {"no related_document_ids", [](json& j) { j.erase("related_document_ids"); }, true},
        {"null related_document_ids", [](json& j) { j["related_document_ids"] = nullptr; }, true},
        {"no series number", [](json& j) { j["dicom_series"][0].erase("number"); }, true},
        {"no viewer preview", [](json& j) { j["viewers"][0].erase("preview"); }, true},
        {"an unknown key", [](json& j) { j["title"] = "Knee MRI"; }, true},
        {"no report_document_ids", [](json& j) { j.erase("report_document_ids"); }, false},
        {"null id", [](json& j) { j["id"] = nullptr; }, false},
        {"no image_stacks", [](json& j) { j.erase("image_stacks"); }, false},
        {"modality a number", [](json& j) { j["modality"] = 5; }, false},
        {"image_count a text", [](json& j) { j["dicom_series"][0]["image_count"] = "24"; }, false},
        {"image_count a fraction", [](json& j) { j["dicom_series"][0]["image_count"] = 2.5; }, false},
        {"image_count beyond 64 bits", [](json& j) { j["dicom_series"][0]["image_count"] = 9223372036854775808ULL; }, false},
        {"series without description", [](json& j) { j["dicom_series"][1].erase("description"); }, false},
        {"a file that is not text", [](json& j) { j["image_stacks"][0]["files"][1] = 1; }, false},
        {"viewers an object", [](json& j) { j["viewers"] = json::object(); }, false},
        {"a viewer that is a text", [](json& j) { j["viewers"][0] = "index.html"; }, false},
        {"not an object", [](json& j) { j = json::array(); }, false},
        {"name bytes of a text", [](json& j) { j["name_bytes"] = {{"/path", "Q0Q="}}; }, true},
        {"name bytes a list", [](json& j) { j["name_bytes"] = json::array(); }, false},
        {"name bytes not base64", [](json& j) { j["name_bytes"] = {{"/path", "C*"}}; }, false},
        {"name bytes a number", [](json& j) { j["name_bytes"] = {{"/path", 5}}; }, false},
        {"name bytes of no place", [](json& j) { j["name_bytes"] = {{"/viewers/7/path", "Q0Q="}}; }, false},
        {"name bytes of a number", [](json& j) { j["name_bytes"] = {{"/dicom_series/0/image_count", "Q0Q="}}; }, false},
        {"name bytes of no pointer", [](json& j) { j["name_bytes"] = {{"path", "Q0Q="}}; }, false},
    };
    for (const auto& c : cases) {
        // A fresh value for every case, so that one change cannot carry over into the next.
        json value = fullStudy().toJSON();
        c.change(value);
        const auto study = ImagingStudy::fromJSON(value);
        EXPECT_EQ(study.has_value(), c.decodes) << c.name;
    }
    json withoutRelated = fullStudy().toJSON();
    withoutRelated.erase("related_document_ids");
    EXPECT_FALSE(ImagingStudy::fromJSON(withoutRelated)->relatedDocumentIds.has_value());
    // Text that is cut short or empty gives no study; the parse error must not reach the caller as
    // an exception.
    EXPECT_EQ(ImagingStudy::fromJSONText("{\"id\": "), std::nullopt);
    EXPECT_EQ(ImagingStudy::fromJSONText(""), std::nullopt);
}

TEST(ImagingStudy, ModalityName) {
    // Codes are split at commas, trimmed and matched without regard to case; empty ones are
    // skipped. The first that names a kind of imaging wins, so "CT, MR" is CT, while SR is passed
    // over in "SR, MR". If no code is known, the text stays as written, as with "XC, YY".
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "Imaging"}, {"", "Imaging"},       {"OT", "Imaging"},     {"cr", "X-ray"},
        {"SR, MR", "MRI"},         {"CT, MR", "CT"},      {" , \tmr ", "MRI"},   {"XC", "XC"},
        {"XC, YY", "XC, YY"},      {"ECG", "ECG"},        {"SR,,US", "Ultrasound"},
    };
    for (const auto& [modality, name] : cases) {
        EXPECT_EQ(ImagingStudy{.modality = modality}.modalityName(), name) << modality.value_or("(absent)");
    }
}

TEST(ImagingStudy, BodyPartName) {
    struct Case {
        ImagingStudy study;
        std::optional<std::string> name;
    };
    // Picture names are asked first, then the body part, then the description. Left and right may
    // come from different stacks and still make "Knees". Names match inside words ("chip_01" gives
    // Hip), but a description needs whole words, so "kolenokoleno" gives nothing. A region found
    // twice, as with "pľúca" and "pluca", is named once.
    const Case cases[] = {
        {studyOf({{"CD/knee_left_AP.png", "CD/knee_right_AP.png"}}), "Knees"},
        {studyOf({{"CD/left_knee.png"}}), "Knee"},
        {studyOf({{"CD/left_knee.png"}, {"CD/x/right_knee.png"}}), "Knees"},
        {studyOf({{"CD/shoulder_ap.jpg", "CD/chest_pa.jpg"}}), "Shoulder & chest"},
        {studyOf({{"CD/chip_01.png"}, {"CD/forehead.jpg"}}), "Hip & head"},
        {studyOf({{"CD/C-Spine_lat.png", "CD/thorax.png"}}), "Cervical spine & chest"},
        {studyOf({{"CD/knee.png"}}, "SHOULDER"), "Knee"},  // picture names come first
        // Slice series never name a region, whatever their folder or file names say.
        {studyOf({{"CD/knee/0001.png", "CD/knee/0002.png"}}, "SHOULDER"), "Shoulder"},
        {studyOf({}, "KNEE"), "Knee"},
        {studyOf({}, "CHEST, ABDOMEN"), "Chest & abdomen"},
        {studyOf({}, " , "), std::nullopt},
        {studyOf({}, std::nullopt, "MR kolena a bedra"), "Knee"},
        {studyOf({}, std::nullopt, "RTG pľúca a SRDCE, pluca"), "Lungs & heart"},
        {studyOf({}, std::nullopt, "Chrbát^Hlava"), "Back & head"},
        {studyOf({}, std::nullopt, "MR c\xCC\x8C" "lenok"), "Ankle"},  // decomposed č
        {studyOf({}, std::nullopt, "CT hrudníka"), std::nullopt},
        {studyOf({}, std::nullopt, "kolenokoleno"), std::nullopt},
        {studyOf({}), std::nullopt},
    };
    for (const auto& c : cases) {
        // These cases have no names, so the record itself is printed to tell which one failed.
        EXPECT_EQ(c.study.bodyPartName(), c.name) << c.study.toJSONText();
    }
}

TEST(ImagingStudy, ShortInstitution) {
    // Leading words for the kind of institution are dropped, and their order matters: "Poliklinika
    // Nemocnica Trnava" loses both, "Nemocnica Poliklinika Trnava" only the first. The match is
    // case-sensitive, and a word with nothing after it stays, so "Klinika" does not become empty.
    // Blank text counts as absent.
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {std::nullopt, std::nullopt},
        {" \t ", std::nullopt},
        {"Nemocnica Trnava", "Trnava"},
        {"  Univerzitná nemocnica Bratislava\t", "Bratislava"},
        {"Fakultná nemocnica Nitra", "Nitra"},
        {"Poliklinika Nemocnica Trnava", "Trnava"},
        {"Nemocnica Poliklinika Trnava", "Poliklinika Trnava"},
        {"Klinika   ", "Klinika"},
        {"nemocnica Trnava", "nemocnica Trnava"},
        {"Medirex", "Medirex"},
    };
    for (const auto& [institution, expected] : cases) {
        EXPECT_EQ(ImagingStudy{.institution = institution}.shortInstitution(), expected)
            << institution.value_or("(absent)");
    }
}

TEST(ImagingStudy, DisplayTitle) {
    // Takes the study by value, so the changes are made to a copy that is then returned.
    auto with = [](ImagingStudy study, std::optional<std::string> modality, std::optional<std::string> institution) {
        study.modality = std::move(modality);
        study.institution = std::move(institution);
        return study;
    };
    // One region goes before the modality ("Knee MRI"), several go after it behind a dot. Without
    // a region the description is used, with "^" shown as a space, unless it is empty or just
    // repeats the path "CD"; then the title ends in "study". The shortened institution comes last.
    const std::pair<ImagingStudy, std::string> cases[] = {
        {with(studyOf({}, "KNEE"), "MR", std::nullopt), "Knee MRI"},
        {with(studyOf({{"CD/shoulder.png", "CD/knee.png"}}), "MR", std::nullopt), "MRI \u00B7 Shoulder & knee"},
        {with(studyOf({}, std::nullopt, "CD"), "CT", std::nullopt), "CT study"},
        {with(studyOf({}, std::nullopt, ""), "DX", std::nullopt), "X-ray study"},
        {with(studyOf({}, std::nullopt, "CT^Mozgu^Natív"), "CT", std::nullopt), "CT \u00B7 CT Mozgu Natív"},
        {with(studyOf({}), std::nullopt, "Nemocnica Trnava"), "Imaging study \u00B7 Trnava"},
        {with(studyOf({}, "KNEE"), "MR, SR", "Klinika "), "Knee MRI \u00B7 Klinika"},
    };
    for (const auto& [study, title] : cases) EXPECT_EQ(study.displayTitle(), title);
}

TEST(ImagingStudy, StacksPicturesViewersAndDescription) {
    // The first stack is a slice series and the second holds ordinary pictures. The third has a
    // numbered name but a single file, so it counts as a picture too.
    ImagingStudy study = studyOf({{"CD/a/0001.png", "CD/a/IMG_0002.jpg"}, {"CD/b/knee_ap.png", "CD/b/knee_lat.png"},
                                  {"CD/c/0001.png"}},
                                 std::nullopt, "CD");
    ASSERT_EQ(study.sliceStacks().size(), 1u);
    // The folder is the one studyOf made from the index, not the "CD/a" of the file paths.
    EXPECT_EQ(study.sliceStacks()[0].folder, "CD/S0");
    EXPECT_EQ(study.pictureFiles(), (std::vector<std::string>{"CD/b/knee_ap.png", "CD/b/knee_lat.png", "CD/c/0001.png"}));
    EXPECT_FALSE(study.has3D());
    EXPECT_EQ(study.rawDescription(), std::nullopt);  // the path stands in for a missing description

    // A single viewer is enough for has3D; its title says nothing about 3D.
    study.viewers.push_back({.title = "Viewer", .path = "CD/index.html"});
    study.description = "MR kolena";
    EXPECT_TRUE(study.has3D());
    EXPECT_EQ(study.rawDescription(), "MR kolena");
    study.description = "";
    EXPECT_EQ(study.rawDescription(), std::nullopt);
}

TEST(ImagingStudy, RecordsAreHashedAndIdentifiedByTheirFields) {
    const ImagingStudy study = fullStudy();
    // The second study is built anew, so equal hashes show that the contents are hashed and not
    // the addresses.
    EXPECT_EQ(std::hash<DicomSeries>{}(study.dicomSeries[0]), std::hash<DicomSeries>{}(fullStudy().dicomSeries[0]));
    EXPECT_NE(std::hash<DicomSeries>{}(study.dicomSeries[0]), std::hash<DicomSeries>{}(study.dicomSeries[1]));
    // The id is the folder followed directly by the name, with no separator between them.
    EXPECT_EQ(study.imageStacks[0].id(), "Disky/MR kolena 2023Images");
    EXPECT_EQ(study.viewers[0].id(), "Disky/MR kolena 2023/index.html");
    // A copy, so the study keeps both files for the comparisons below. Folder and name stay the
    // same, so the difference has to come from the list of files.
    ImageStack renamed = study.imageStacks[0];
    renamed.files.pop_back();
    EXPECT_NE(renamed, study.imageStacks[0]);
    EXPECT_NE(std::hash<ImageStack>{}(renamed), std::hash<ImageStack>{}(study.imageStacks[0]));
}

TEST(ImagingStudy, DescriptionWordsAreStoredComposed) {
    // BodyPartName finds "SRDCE" and a decomposed "č", so a description is brought to lower case
    // and composed form before the lookup. A table word in another form could not be matched.
    for (const auto& [word, part] : imaging::bodyPartWords()) {
        EXPECT_EQ(text::nfc(word), word);
        EXPECT_EQ(text::lower(word), word);
    }
    // The sizes are fixed on purpose: adding or removing a table entry has to be matched here.
    EXPECT_EQ(imaging::bodyPartWords().size(), 31u);
    EXPECT_EQ(imaging::modalityNames().size(), 13u);
    EXPECT_EQ(imaging::regions().size(), 15u);
    EXPECT_EQ(imaging::pictureTitleAbbreviations().size(), 11u);
}
