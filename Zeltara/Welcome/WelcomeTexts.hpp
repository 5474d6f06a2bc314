/*
 * Holds the wording of the welcome flow as compile-time constants, so there is no state, no set-up
 * and no order of calls. The constants run in the order of the steps, from the welcome lead and
 * its features through the folder cards and the key to the sources. Item gives the feature and
 * source lists one shape. Each text is a view of a string literal, so it stays valid for the whole
 * run and can be passed on without a copy.
 */
#pragma once

// The welcome steps' fixed texts, word for word, with this platform's wording.

#include <array>
#include <string_view>

namespace zeltara::welcome::texts {

// The views own nothing, so fill them from literals or from storage that outlives the Item. The
// lists set the three fields by position, and as they share a type, two swapped strings would
// still compile.
struct Item {
    // A symbol's name, such as "lock.shield", not words for the user to read.
    std::string_view icon;
    std::string_view title;
    std::string_view text;
};

// Adjacent literals join with nothing between them, so the space that ends a broken line is part
// of the text: "translated, " and "charted" give "translated, charted".
inline constexpr std::string_view welcomeLead =
    "Zeltara. Your scans, lab results, imaging and Apple Health data in one private place: read, translated, "
    "charted and ready to answer your questions.";

// The size is written out by hand: a fifth entry fails to compile until it is raised, while a
// missing one would leave an Item with three empty views.
inline constexpr std::array<Item, 4> features{{
    {"doc.text.viewfinder", "Reads every document",
     "Scans, photos, PDFs and e-mails become searchable text with an English translation of each page."},
    {"chart.xyaxis.line", "Charts what was measured",
     "Lab results and readings from Apple Health share one chart per measurement, with the source of every value."},
    {"bubble.left.and.text.bubble.right", "Answers with sources",
     "Ask by typing or by voice. Answers cite the document and page they came from."},
    {"lock.shield", "Stays on your computer",
     "Your files and the database stay in a folder you choose. Pages are sent to OpenAI only to be read, with your "
     "own API key."},
}};

inline constexpr std::string_view folderTitle = "Where are your records?";
inline constexpr std::string_view folderText =
    "Zelt works from one folder. It reads every file you put there, in any subfolder, and keeps what it learns in a "
    "Zelt folder inside it. Your files are never moved or changed.";
inline constexpr std::string_view existingCard =
    "Pick the folder where you keep scans, PDFs and other health documents.";
// The folder's name and place are plain words here, so they don't follow a change to where the new
// folder is made.
inline constexpr std::string_view newCard =
    "Creates “Medical Records” in your Documents folder. Add files to it any time.";
inline constexpr std::string_view sampleCard =
    "A fictional patient’s records, already read and charted, to try Zelt before adding your own. You can switch to "
    "your own folder later in Settings.";

inline constexpr std::string_view keyTitle = "Connect your OpenAI account";
inline constexpr std::string_view keyText =
    "Zelt uses OpenAI models with your own API key to read handwriting and scans, translate pages, pull out results "
    "and dates, and answer questions. You pay OpenAI directly for what you use; reading a typical page costs a "
    "fraction of a cent.";
// The ellipsis is one character but three bytes in UTF-8, so size() gives 6 for these four
// characters.
inline constexpr std::string_view keyPlaceholder = "sk-…";
inline constexpr std::string_view keyLinkLabel = "Create a key at platform.openai.com";
inline constexpr std::string_view keyPage = "https://platform.openai.com/api-keys";
// The key step's note says where the key is, as far as that is known (welcome::keyPlaceText),
// followed by this.
inline constexpr std::string_view keyRequests =
    "Requests are sent with storage turned off, and audio from voice conversations is never saved.";
// Holds only for the sample library, whose records come already read.
inline constexpr std::string_view sampleSkip =
    "The sample library is already read, so you can skip this and still browse it. Ask needs a key.";

inline constexpr std::string_view sourcesTitle = "Bring your sources";
inline constexpr std::string_view sourcesText =
    "Add what you have now; anything you add later is picked up the same way. Nothing is read or sent until you "
    "press Process in Inbox & Processing.";
// Mail needs no Full Disk Access on this platform, so its row does not mention it.
inline constexpr std::array<Item, 5> sources{{
    {"doc.on.doc", "Documents, scans and photos",
     "PDFs, JPEG, PNG and HEIC photos, Word and text files: lab reports, visit notes, discharge letters, handwritten "
     "logs. Any language."},
    {"heart.text.square", "Apple Health",
     "On your iPhone: Health → your picture → Export All Health Data. Copy export.zip to this computer and choose it "
     "here."},
    {"rotate.3d", "Imaging CDs",
     "Copy each MRI, CT or X-ray disc into its own folder inside your records folder. Zelt finds the DICOM images and "
     "shows them in 2D and 3D."},
    {"tablecells", "Measurement logs",
     "Spreadsheets of blood pressure, glucose or weight (Numbers, Excel, CSV) are imported as readings with "
     "Import… on the file, also after Process has read a CSV as a document."},
    {"envelope", "E-mail from clinics",
     "Later, File → Import from Mail picks the medical messages out of a mailbox you choose. Nothing is imported "
     "without your review."},
}};

// The sample library's invented patient, as its own records name him.
inline constexpr std::string_view samplePatient = "Tomáš Hrebeňár";

// Leaves the flow for the library that is open (the flow was opened over it from the menu).
inline constexpr std::string_view leave = "Back to Your Records";

}  // namespace zeltara::welcome::texts
