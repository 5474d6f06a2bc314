// The imaging study index: one row per radiology disc copied into the Medical folder.

#include <algorithm>
#include <map>
#include <set>
#include <type_traits>
#include <variant>
#include <vector>

#include <sys/stat.h>

#include "ZeltCore/imaging/DICOMHeader.hpp"
#include "ZeltCore/imaging/ImagingReads.hpp"
#include "ZeltCore/imaging/StudyHelpers.hpp"
#include "ZeltCore/library/FolderWalk.hpp"
#include "ZeltCore/library/ImagingIndex.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/LocalizedCompare.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

// How far below a top-level folder a DICOMDIR may lie.
constexpr int discDepth = 3;

// Compared with the extension in lower case, so "IMG.PNG" counts too.
const std::set<std::string, std::less<>> pictureExtensions{"png", "jpg", "jpeg"};
// Compared with whole folder names, letter case included.
const std::set<std::string, std::less<>> unstackedFolders{"3D", "segmentation"};
// Left out of the study's modality text only; their series are still listed and counted.
const std::set<std::string, std::less<>> modalitiesLeftOut{"SR", "PR", "KO"};
// The tags that later files may fill in. Any other study tag, the modality among them, stays as
// the first file gave it.
constexpr std::uint32_t studyLevelTags[] = {DICOMHeader::studyDate, DICOMHeader::studyDescription,
                                            DICOMHeader::bodyPartExamined, DICOMHeader::institutionName};

// The study date is bound twice, once for the filter and once for the order. A study of 2024-03-10
// finds documents dated 2024-03-07 to 2024-03-13, the nearest first. The length test admits only
// dates written out in full, such as "2024-03-10".
constexpr std::string_view relatedDocumentsSQL =
    "SELECT id FROM documents\n"
    " WHERE status NOT IN ('missing', 'ignored', 'duplicate') AND length(doc_date) = 10\n"
    "   AND about_other IS NULL                                   -- never another person's document\n"
    "   AND ABS(julianday(doc_date) - julianday(?)) <= 3\n"
    " ORDER BY ABS(julianday(doc_date) - julianday(?)), filename";

// Documents stored inside the study folder. instr() compares bytes exactly, so a folder named
// with "_" or "%" or differing only in letter case is no match (as it would be with LIKE).
constexpr std::string_view reportsSQL = "SELECT id FROM documents WHERE instr(path, ?) = 1 AND status <> 'missing'";

constexpr std::string_view insertSQL =
    "INSERT INTO imaging_studies(id, path, modality, study_date, title, description, body_part, institution,\n"
    "    series_count, image_count, detail_json) VALUES (?,?,?,?,?,?,?,?,?,?,?)";

// A statement's argument as SQLite gives it back from the column it was stored in.
SQLValue asStored(const SQLArgument& argument) {
    return std::visit(
        [](const auto& value) -> SQLValue {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return SQLValue();
            } else if constexpr (std::is_same_v<T, bool>) {
                // SQLite has no boolean type, so a stored true is read back as the integer 1 and
                // would not compare equal otherwise.
                return SQLValue(std::int64_t{value ? 1 : 0});
            } else {
                return SQLValue(value);
            }
        },
        argument.value());
}

// Whether the studies' table holds exactly `rows` (insertSQL's arguments), in their order.
bool storedAsTheyAre(Database& db, const std::vector<Database::Arguments>& rows) {
    // The columns must stand in the order of insertSQL, as the comparison goes by position.
    // Ordering by rowid gives the rows in the order in which they were inserted.
    const std::vector<Row> stored = db.query(
        "SELECT id, path, modality, study_date, title, description, body_part, institution, series_count, "
        "image_count, detail_json FROM imaging_studies ORDER BY rowid",
        {});
    if (stored.size() != rows.size()) return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (stored[i].values.size() != rows[i].size()) return false;
        for (std::size_t column = 0; column < rows[i].size(); ++column) {
            if (!(stored[i].values[column] == asStored(rows[i][column]))) return false;
        }
    }
    return true;
}

// Follows links, and is true for an entry of any kind, a folder included.
bool studyFileExists(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

bool plainLess(const std::string& a, const std::string& b) { return text::compareCodePoints(a, b) < 0; }

// Treats an empty value like a missing tag, so that callers can fall back to another source.
// `value` below keeps the difference and returns an empty string for a tag that is present but
// empty.
std::optional<std::string> tagValue(const DICOMHeader::Tags& tags, std::uint32_t tag) {
    const auto found = tags.find(tag);
    if (found == tags.end() || found->second.empty()) return std::nullopt;
    return found->second;
}

std::optional<std::string> value(const DICOMHeader::Tags& tags, std::uint32_t tag) {
    const auto found = tags.find(tag);
    if (found == tags.end()) return std::nullopt;
    return found->second;
}

// The folders at or below `folder`, at most `depth` levels down, that hold a DICOMDIR. A folder
// that holds one is not searched further; one that cannot be listed is told to `unlisted`.
void dicomDirs(const fs::path& folder, int depth, std::vector<fs::path>& found, const folders::Unlisted& unlisted) {
    // Tested before the depth, so a folder on the lowest level is still looked at although its
    // subfolders are not. With a depth of 3, "Disc/a/b/c/DICOMDIR" is found and
    // "Disc/a/b/c/d/DICOMDIR" is not.
    if (studyFileExists(folder / "DICOMDIR")) {
        found.push_back(folder);
        return;
    }
    if (depth < 1) return;
    std::vector<folders::Entry> entries;
    if (!folders::list(folder, entries, unlisted)) return;
    for (const auto& entry : entries) {
        if (entry.isFolder) dicomDirs(entry.path, depth - 1, found, unlisted);
    }
}

std::vector<fs::path> dicomDirs(const fs::path& folder, const folders::Unlisted& unlisted = {}) {
    std::vector<fs::path> found;
    dicomDirs(folder, discDepth, found, unlisted);
    return found;
}

struct SeriesEntry {
    std::string uid;
    DicomSeries series;
};

// Everything gathered about one disc before it becomes an ImagingStudy.
struct StudyParts {
    DICOMHeader::Tags studyTags;
    std::map<std::string, SeriesEntry> series;  // by Series Instance UID
    std::vector<std::string> bodyParts;         // in order of discovery
    std::map<std::string, std::vector<std::string>> pictures;  // relative folder to relative files
    std::vector<WebViewer> viewers;

    // Merges one file's header into the study and into its series. The order of calls matters: the
    // first file to name a study value or to open a series decides it.
    void addDICOM(const DICOMHeader::Tags& tags) {
        // Each study field comes from the first file that has a non-empty value for it.
        if (studyTags.empty()) studyTags = tags;
        for (const std::uint32_t tag : studyLevelTags) {
            // A value already found is kept. If the first file has an empty study date and the
            // second has "20240310", the second one's is taken here.
            if (tagValue(studyTags, tag)) continue;
            if (const auto found = tags.find(tag); found != tags.end()) {
                studyTags[tag] = found->second;
            } else {
                // Reached when the value so far is empty or absent and this file lacks the tag
                // too; an empty value is removed, so that `value` reports it as missing.
                studyTags.erase(tag);
            }
        }
        if (auto part = tagValue(tags, DICOMHeader::bodyPartExamined)) {
            // A linear search instead of a set keeps the order of discovery, which the joined body
            // part text shows.
            if (std::find(bodyParts.begin(), bodyParts.end(), *part) == bodyParts.end()) bodyParts.push_back(*part);
        }
        // Files that name no series are gathered in one series under "?".
        const std::string uid = value(tags, DICOMHeader::seriesInstanceUID).value_or("?");
        auto [entry, created] = series.try_emplace(uid);
        // Number, description and modality come from the first file of the series; later files
        // only raise its image count. "Series" stands in for a missing description, not for an
        // empty one.
        if (created) {
            entry->second.uid = uid;
            const auto number = value(tags, DICOMHeader::seriesNumber);
            entry->second.series.number = number ? numbers::parseInteger(*number) : std::nullopt;
            entry->second.series.description = value(tags, DICOMHeader::seriesDescription).value_or("Series");
            entry->second.series.modality = value(tags, DICOMHeader::modality);
        }
        entry->second.series.imageCount += 1;
    }
};

// Reads the header of every file without an extension in the DICOM folders.
void readDICOMFiles(const std::vector<fs::path>& dicomFolders, StudyParts& parts, const folders::Unlisted& unlisted) {
    for (const auto& folder : dicomFolders) {
        folders::walk(folder, [&](const folders::Entry& entry) {
            if (entry.isFolder) return true;
            // The result for a file is ignored by the walk, so returning false just ends the work
            // on this entry.
            if (entry.name == "DICOMDIR" || !folders::extension(entry.name).empty()) return false;
            const auto tags = DICOMHeader::read(entry.path);
            // Empty tags mean that no header was obtained; such a file adds no image to a series.
            if (!tags.empty()) parts.addDICOM(tags);
            return false;
        }, unlisted);
    }
}

// Matches whole components: "Disc/3D/views" is left out, "Disc/3D-old" is not. The path starts at
// the Medical folder, so the disc folder's own name is tested as well.
bool hasUnstackedComponent(std::string_view relativeFolder) {
    const auto components = text::split(relativeFolder, "/");
    return std::any_of(components.begin(), components.end(),
                       [](const std::string& component) { return unstackedFolders.count(component) > 0; });
}

// For "knee.html" the title is the page's own or else "knee", and the preview is
// "knee-preview.png" beside it, with "knee-preview.jpg" tried only when there is no such PNG.
// Without either, the preview stays unset.
WebViewer viewerFor(const LibraryPaths& paths, const folders::Entry& entry) {
    const std::string stem(folders::stem(entry.name));
    WebViewer viewer;
    viewer.title = imaging::htmlTitle(entry.path).value_or(stem);
    viewer.path = paths.relative(entry.path);
    for (const char* extension : {"png", "jpg"}) {
        const fs::path preview = entry.path.parent_path() / (stem + "-preview." + extension);
        if (studyFileExists(preview)) {
            viewer.preview = paths.relative(preview);
            break;
        }
    }
    return viewer;
}

// The exported pictures and HTML viewers of the disc, outside its DICOM folders. Names are kept
// as their bytes are, UTF-8 or not: a stored path must name the file.
void collectPicturesAndViewers(const LibraryPaths& paths, const fs::path& studyFolder,
                               const std::vector<fs::path>& dicomFolders, StudyParts& parts,
                               const folders::Unlisted& unlisted) {
    std::set<std::string> dicomPaths;
    for (const auto& folder : dicomFolders) dicomPaths.insert(LibraryPaths::standardized(folder).string());
    // If the disc's top folder holds the DICOMDIR itself, everything below it lies inside a DICOM
    // folder and there is nothing to collect.
    if (dicomPaths.count(LibraryPaths::standardized(studyFolder).string())) return;

    folders::walk(studyFolder, [&](const folders::Entry& entry) {
        const std::string standardized = LibraryPaths::standardized(entry.path).string();
        // Nothing inside a DICOM folder counts.
        if (entry.isFolder) return dicomPaths.count(standardized) == 0;
        const std::string extension = text::lower(folders::extension(entry.name));
        if (extension == "html") {
            // Both tests are case-sensitive, and the folder test looks at the whole absolute path,
            // not only at the part below the disc.
            if (entry.name.find("template") == std::string::npos &&
                standardized.find("/segmentation/") == std::string::npos) {
                parts.viewers.push_back(viewerFor(paths, entry));
            }
        } else if (pictureExtensions.count(extension)) {
            const std::string folder = paths.relative(entry.path.parent_path());
            if (!hasUnstackedComponent(folder)) parts.pictures[folder].push_back(paths.relative(entry.path));
        }
        return false;
    }, unlisted);
}

// The file browser's order; names it cannot tell apart (alike but for bytes that are not UTF-8)
// in the order of their bytes, the same at every scan.
bool browserLess(const std::string& a, const std::string& b) {
    const int order = text::localizedStandardCompare(a, b);
    return order != 0 ? order < 0 : a < b;
}

// Makes one stack of each folder that directly holds pictures. Moves the file lists out of
// `pictures`, which must not be used for them afterwards.
std::vector<ImageStack> imageStacks(std::map<std::string, std::vector<std::string>>& pictures, const std::string& root) {
    std::vector<ImageStack> stacks;
    for (auto& [folder, files] : pictures) {
        ImageStack stack;
        stack.folder = folder;
        const auto slash = folder.rfind('/');
        // Pictures in the disc folder itself are named "Images"; those in "Disc/Axial" are named
        // "Axial".
        stack.name = folder == root ? "Images" : slash == std::string::npos ? folder : folder.substr(slash + 1);
        std::sort(files.begin(), files.end(), browserLess);
        stack.files = std::move(files);
        stacks.push_back(std::move(stack));
    }
    std::sort(stacks.begin(), stacks.end(),
              [](const ImageStack& a, const ImageStack& b) { return browserLess(a.folder, b.folder); });
    return stacks;
}

std::vector<std::string> ids(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const Row& row : rows) {
        // A row whose id cannot be read as text is skipped.
        if (auto id = row.string("id")) out.push_back(std::move(*id));
    }
    return out;
}

// Gathers the DICOM headers first, then pictures and viewers, then the documents that belong to
// the study. The relative path of the disc folder serves as both id and path, so a renamed folder
// becomes a new study.
ImagingStudy buildStudy(const LibraryPaths& paths, Database& db, const std::string& root,
                        const folders::Unlisted& unlisted) {
    const fs::path studyFolder = paths.absolute(root);
    const auto dicomFolders = dicomDirs(studyFolder, unlisted);
    StudyParts parts;
    readDICOMFiles(dicomFolders, parts, unlisted);
    collectPicturesAndViewers(paths, studyFolder, dicomFolders, parts, unlisted);

    ImagingStudy study;
    study.id = root;
    study.path = root;
    study.imageStacks = imageStacks(parts.pictures, root);
    study.viewers = std::move(parts.viewers);
    // Viewers with the same title keep the order of the walk, which goes by name, so the result is
    // the same at every scan.
    std::stable_sort(study.viewers.begin(), study.viewers.end(),
                     [](const WebViewer& a, const WebViewer& b) { return plainLess(a.title, b.title); });
    // The slash at the end keeps "MRI" from matching "MRI 2/report.pdf".
    study.reportDocumentIds = ids(db.query(reportsSQL, {root + "/"}));

    std::vector<SeriesEntry> series;
    for (auto& [uid, entry] : parts.series) series.push_back(std::move(entry));
    // A series without a number sorts as 0, before number 1. The UID is the last key and is unique
    // here, so the order is total; a changing order would make unchanged studies look different
    // from the stored ones.
    std::sort(series.begin(), series.end(), [](const SeriesEntry& a, const SeriesEntry& b) {
        const auto numberA = a.series.number.value_or(0);
        const auto numberB = b.series.number.value_or(0);
        if (numberA != numberB) return numberA < numberB;
        if (a.series.description != b.series.description) return plainLess(a.series.description, b.series.description);
        return plainLess(a.uid, b.uid);
    });
    // The set sorts the modalities and drops repeats: series with MR, CT and MR give "CT, MR".
    std::set<std::string, decltype(&plainLess)> modalities(&plainLess);
    for (auto& entry : series) {
        const auto& modality = entry.series.modality;
        // Must be read before the next statement moves the series away.
        if (modality && !modality->empty() && !modalitiesLeftOut.count(*modality)) modalities.insert(*modality);
        study.dicomSeries.push_back(std::move(entry.series));
    }

    const std::string modalityText = text::join(std::vector<std::string>(modalities.begin(), modalities.end()), ", ");
    // When no series yields a modality for the text, the first file's own is taken, even one that
    // modalitiesLeftOut names.
    study.modality = modalityText.empty() ? value(parts.studyTags, DICOMHeader::modality) : modalityText;
    study.studyDate = imaging::dicomDate(value(parts.studyTags, DICOMHeader::studyDate));
    study.description = tagValue(parts.studyTags, DICOMHeader::studyDescription).value_or(root);
    if (!parts.bodyParts.empty()) study.bodyPart = text::join(parts.bodyParts, ", ");
    study.institution = tagValue(parts.studyTags, DICOMHeader::institutionName);

    std::vector<std::string> related;
    // Without a study date there is nothing to measure the distance from, so the study gets no
    // related documents.
    if (study.studyDate) {
        for (auto& id : ids(db.query(relatedDocumentsSQL, {*study.studyDate, *study.studyDate}))) {
            const auto& reports = study.reportDocumentIds;
            // A document stored inside the disc folder is already a report and is not listed a
            // second time.
            if (std::find(reports.begin(), reports.end(), id) == reports.end()) related.push_back(std::move(id));
        }
    }
    study.relatedDocumentIds = std::move(related);
    return study;
}

}  // namespace

ImagingIndex::ImagingIndex(const LibraryPaths& paths, Database& db) : paths_(paths), db_(db) {}

// Returns the folders directly below the Medical folder that hold a DICOMDIR at an allowed depth,
// as relative paths for refreshImaging. Folders that cannot be listed are passed over without a
// word here, and an unlistable Medical folder gives an empty result.
std::vector<std::string> ImagingIndex::findImagingRoots(const LibraryPaths& paths) {
    std::vector<std::string> roots;
    std::vector<folders::Entry> entries;
    if (!folders::list(paths.root(), entries)) return roots;
    for (const auto& entry : entries) {
        if (!entry.isFolder || entry.name == "Zelt" || folders::extension(entry.name) == "app") continue;
        if (!dicomDirs(entry.path).empty()) roots.push_back(paths.relative(entry.path));
    }
    std::sort(roots.begin(), roots.end(), plainLess);
    return roots;
}

// Makes the table hold exactly the studies of `roots`, so the caller must pass the full list: a
// disc left out loses its row, and an empty list empties the table. Returns the number of studies,
// whether or not anything was written.
std::int64_t ImagingIndex::refreshImaging(const std::vector<std::string>& roots, const Progress& progress,
                                          std::stop_token stop, const folders::Unlisted& unlisted) {
    // The search for DICOM folders and the walks for files and pictures may meet the same folder.
    std::set<fs::path> told;
    // The insertion reports whether the folder is new, so only the first failure for a path gets
    // through.
    const folders::Unlisted tellOnce = [&](const fs::path& folder, int error) {
        if (unlisted && told.insert(folder).second) unlisted(folder, error);
    };
    // Every study is built before the table is touched, so a failing query leaves it as it was.
    std::vector<ImagingStudy> studies;
    const auto total = static_cast<std::int64_t>(roots.size());
    for (const auto& root : roots) {
        // Checked once per disc and before any write, so a stop here leaves the stored studies as
        // they were.
        throwIfCancelled(stop);
        reportProgress(progress, static_cast<std::int64_t>(studies.size()), total, root);
        studies.push_back(buildStudy(paths_, db_, root, tellOnce));
    }
    reportProgress(progress, total, total);

    std::vector<Database::Arguments> rows;
    for (const auto& study : studies) {
        std::int64_t images = 0;
        for (const auto& series : study.dicomSeries) images += series.imageCount;
        // The eleven values follow the column order of insertSQL, which storedAsTheyAre relies on
        // too; a new column has to be added in all three places.
        rows.push_back({study.id, study.path, study.modality, study.studyDate, study.displayTitle(), study.description,
                        study.bodyPart, study.institution, static_cast<std::int64_t>(study.dicomSeries.size()), images,
                        study.toJSONText()});
    }
    // Comparing, deleting and inserting share one transaction, so a failing insert does not leave
    // the table emptied or half filled.
    db_.transaction([&] {
        // A scan that finds the studies as they are stored writes nothing.
        if (storedAsTheyAre(db_, rows)) return;
        db_.run("DELETE FROM imaging_studies", {});
        for (const Database::Arguments& row : rows) db_.run(insertSQL, row);
    });
    return static_cast<std::int64_t>(studies.size());
}

std::vector<ImagingStudy> ImagingIndex::imagingStudies(ReadFailures* failures) {
    return readOrNothing([&] { return ImagingReads::studies(db_, failures); }, failures);
}

}  // namespace zelt
