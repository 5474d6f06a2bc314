/*
 * Checks the rules that turn an imaging study into what the screens offer: mode cards, the mode
 * chosen, document links, captions and list rows. The studies are built in memory, and no picture
 * file is written or read, since the rules are checked on names, counts and paths alone. Each test
 * starts from a bare study and fills in just the fields its rule depends on. The cards and the
 * chosen mode belong together: a mode is the id of a card, and a viewer's card has the viewer's
 * path as its id.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zeltara/Imaging/StudyRules.hpp"

using namespace zeltara;

namespace {

// Files are numbered from 0, so the number in a name equals its index: IM20.png is files[20].
zelt::ImageStack stackOf(const std::string& name, int count) {
    zelt::ImageStack stack{name, "MR/" + name, {}};
    for (int i = 0; i < count; ++i) stack.files.push_back(stack.folder + "/IM" + std::to_string(i) + ".png");
    return stack;
}

// The id doubles as the path. With nothing else set, such a study yields the info card alone.
zelt::ImagingStudy bare(std::string id = "Discs/Knee") {
    zelt::ImagingStudy study;
    study.id = id;
    study.path = id;
    return study;
}

// Keeps the order of the cards, so comparing the result checks their order as well as their
// presence.
std::vector<std::string> cardIDs(const std::vector<ModeCard>& cards) {
    std::vector<std::string> made;
    for (const auto& card : cards) made.push_back(card.id);
    return made;
}

}  // namespace

TEST(StudyRules, CardsFollowWhatTheStudyHolds) {
    auto xray = bare();
    xray.modality = "DX";
    // A single picture in the study's own folder makes a pictures card, where the stacks in
    // folders of their own further down make a slices card.
    xray.imageStacks = {zelt::ImageStack{"Images", "Discs/Knee", {"Discs/Knee/knee.jpg"}}};
    const auto xrayCards = study::cards(xray);
    ASSERT_EQ(cardIDs(xrayCards), (std::vector<std::string>{"pictures", "info"}));
    EXPECT_EQ(xrayCards[0], (ModeCard{"pictures", "X-ray images", "1 image", "photo.on.rectangle", "Discs/Knee/knee.jpg", false}));
    // With no request on first opening, the first card is chosen.
    EXPECT_EQ(study::chosenMode(xray, std::nullopt, "", true), "pictures");

    auto dicomOnly = bare();
    dicomOnly.dicomSeries = {{1, "Axial", "MR", 40}};
    EXPECT_EQ(cardIDs(study::cards(dicomOnly)), (std::vector<std::string>{"dicom", "info"}));
    EXPECT_EQ(study::chosenMode(dicomOnly, std::nullopt, "", true), "dicom");

    const auto empty = study::cards(bare());
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].subtitle, "0 documents");

    auto mri = bare();
    // The slices card adds up both stacks, 3 + 40 = 43, and takes its thumbnail from the middle of
    // the 40: 40 / 2 = 20.
    mri.imageStacks = {stackOf("Coronal", 3), stackOf("Sagittal", 40)};
    mri.viewers = {{"Study · Knee coronal reconstruction", "Discs/Knee/viewer.html", std::nullopt}};
    mri.reportDocumentIds = {"r1"};
    // The report r1 is listed here a second time and is counted twice: 1 report + 2 related make
    // the 3 documents of the info card.
    mri.relatedDocumentIds = std::vector<std::string>{"r1", "d2"};
    const auto mriCards = study::cards(mri);
    ASSERT_EQ(cardIDs(mriCards), (std::vector<std::string>{"slices", "Discs/Knee/viewer.html", "info"}));
    EXPECT_EQ(mriCards[0].subtitle, "43 images");
    EXPECT_EQ(mriCards[0].thumbnail, "MR/Sagittal/IM20.png");
    // No preview and no stack named with "cor" in that case: the last stack's middle.
    EXPECT_EQ(mriCards[1].thumbnail, "MR/Sagittal/IM20.png");
    EXPECT_TRUE(mriCards[1].is3D);
    EXPECT_EQ(mriCards[2].subtitle, "3 documents");
    // Now a name contains "cor" in lower case, so that stack gives the viewer's thumbnail,
    // although it is neither last nor longest: 3 / 2 = 1.
    mri.imageStacks = {stackOf("cor T1", 3), stackOf("Sagittal", 40)};
    EXPECT_EQ(study::cards(mri)[1].thumbnail, "MR/cor T1/IM1.png");
    // A preview of the viewer's own wins over any stack.
    mri.viewers[0].preview = "Discs/Knee/preview.png";
    EXPECT_EQ(study::cards(mri)[1].thumbnail, "Discs/Knee/preview.png");
}

// The title is what follows the last " · ", less a leading body part, with its first letter
// raised: "Study · knee coronal" with KNEE becomes "knee coronal", then "coronal", then "Coronal".
// The body part matches in any case but only as a whole word, so "Kneecap view" is left as it is.
TEST(StudyRules, ShortTitlesOfViewers) {
    const struct {
        std::string title;
        std::optional<std::string> bodyPart;
        std::string expected;
    } cases[] = {
        {"Study · Knee coronal reconstruction", "Knee", "Coronal reconstruction"},
        {"Study · knee coronal", "KNEE", "Coronal"},
        {"Kneecap view", "Knee", "Kneecap view"},
        {"a · b · volume", std::nullopt, "Volume"},
        {"", "Knee", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(study::shortTitle(c.title, c.bodyPart), c.expected) << c.title;
}

TEST(StudyRules, ARequestIsTakenOnceAndAnUnknownOneFallsBack) {
    // Both viewers have the same title, so only their paths tell them apart. The request "3d"
    // takes the first of them.
    auto withViewer = bare();
    withViewer.imageStacks = {stackOf("Axial", 5)};
    withViewer.viewers = {{"3D", "Discs/Knee/a.html", std::nullopt}, {"3D", "Discs/Knee/b.html", std::nullopt}};
    auto plain = bare();
    plain.imageStacks = {zelt::ImageStack{"Images", "Discs/Knee", {"Discs/Knee/a.jpg"}}};
    const struct {
        const zelt::ImagingStudy* study;
        std::optional<std::string> request;
        std::string current;
        // True for the first choice made for a study: the current mode is then passed over, so
        // "info" gives way to "slices". Otherwise the current mode stays as long as it is one of
        // the cards, and a valid request comes before both.
        bool initial;
        std::string expected;
    } cases[] = {
        {&withViewer, "3d", "", true, "Discs/Knee/a.html"},
        {&plain, "3d", "", true, "pictures"},
        {&plain, "info", "pictures", false, "info"},
        {&plain, "slices", "info", false, "info"},        // not a card: the shown mode stays
        {&plain, std::nullopt, "gone", false, "pictures"},
        {&withViewer, "Discs/Knee/b.html", "slices", false, "Discs/Knee/b.html"},
        {&withViewer, std::nullopt, "info", true, "slices"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(study::chosenMode(*c.study, c.request, c.current, c.initial), c.expected) << c.request.value_or("none");
}

TEST(StudyRules, DocumentLinksAndRows) {
    auto linked = bare();
    linked.reportDocumentIds = {"r1", "r2"};
    linked.relatedDocumentIds = std::vector<std::string>{"r1", "d2", "d3"};
    DocRow report;
    report.id = "r1";
    report.title = "MRI report";
    report.docDate = "2024-03-05";
    report.documentType = "discharge_summary";
    report.provider = "Dr Novak";
    // Reports come first and related documents after them: r1, r2, r1, d2, d3. The list is cut to
    // three, and the repeated r1 takes up a place of its own.
    const auto links = study::headerLinks(linked, {report});
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0], (study::DocumentLink{"r1", "MRI report", "doc.text", "Report stored with this study"}));
    // No row was passed for r2, so its id serves as the title.
    EXPECT_EQ(links[1].title, "r2");
    // Listed again among the related ones, it is still a report.
    EXPECT_EQ(links[2], (study::DocumentLink{"r1", "MRI report", "doc.text", "Report stored with this study"}));
    // Without reports, r1 and d2 are merely related documents, so the second link has the calendar
    // icon and the wording about dates.
    linked.reportDocumentIds = {};
    EXPECT_EQ(study::headerLinks(linked, {})[1],
              (study::DocumentLink{"d2", "d2", "calendar", "Document dated within three days of this study"}));

    EXPECT_EQ(study::documentCaption(&report), "5 Mar 2024 · Discharge Summary · Dr Novak");
    EXPECT_EQ(study::documentCaption(nullptr), "Undated");
    // Underscores become spaces and each word keeps one capital, so the abbreviation MRI comes out
    // as "Mri".
    EXPECT_EQ(study::documentType("MRI_report"), "Mri Report");
    EXPECT_EQ(study::seriesNumber({std::nullopt, "Scout", "MR", 1}), "");
    EXPECT_EQ(study::seriesNumber({7, "Scout", "MR", 1}), "#7");
    EXPECT_EQ(study::imageCount(1), "1 image");
    EXPECT_EQ(study::imageCount(120), "120 images");
}

TEST(StudyRules, TheListRowsAndSelectionRepair) {
    auto knee = bare("Discs/Knee");
    knee.modality = "MR";
    knee.bodyPart = "KNEE";
    knee.studyDate = "2024-03-05";
    knee.viewers = {{"3D", "Discs/Knee/a.html", std::nullopt}};
    // The words about 3D appear because a viewer is set; the chest study has none and ends with
    // its date, spoken as "Undated" when missing.
    EXPECT_EQ(study::rowAccessible(knee), knee.displayTitle() + ", 5 Mar 2024, has 3D views");
    const auto chest = bare("Discs/Chest");
    EXPECT_EQ(study::rowAccessible(chest), chest.displayTitle() + ", Undated");

    const std::vector<zelt::ImagingStudy> both{knee, chest};
    // No selection, or one that is not in the list, falls back to the first study. An empty list
    // offers nothing to fall back to, so the old selection is kept unchanged.
    EXPECT_EQ(study::repairedSelection(both, std::nullopt), "Discs/Knee");
    EXPECT_EQ(study::repairedSelection(both, "gone"), "Discs/Knee");
    EXPECT_EQ(study::repairedSelection(both, "Discs/Chest"), "Discs/Chest");
    EXPECT_EQ(study::repairedSelection({}, "gone"), "gone");

    EXPECT_EQ(study::listMetrics(false), (study::ListMetrics{210, 240, 300, 54, 2, true}));
    EXPECT_EQ(study::listMetrics(true), (study::ListMetrics{150, 170, 176, 34, 3, false}));
}
