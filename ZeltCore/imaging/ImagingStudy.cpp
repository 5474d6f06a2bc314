/*
 * Derives the titles and file lists shown for an imaging study from its stored fields, and
 * converts the study to and from JSON. displayTitle joins the modality, the body part and the
 * institution, each worked out by its own method with its own fallbacks; nothing derived is
 * stored. File names drive much of this: ImageStack's slice test decides which stacks supply
 * region words and which are listed as slices. Writing moves texts that are not UTF-8 into a side
 * list, and reading must put them back before the fields are decoded.
 */
#include "ZeltCore/imaging/ImagingStudy.hpp"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "ZeltCore/imaging/ImagingTables.hpp"
#include "ZeltCore/util/Base64.hpp"
#include "ZeltCore/util/BoundedJSON.hpp"
#include "ZeltCore/util/JSONRecord.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace {

constexpr std::string_view middleDotSeparator = " \u00B7 ";

void appendOnce(std::vector<std::string>& list, const std::string& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// Runs of letters; every other character separates. Combining marks that follow a
// letter stay with it, so decomposed accents do not split a word.
std::vector<std::string> letterRuns(std::string_view text) {
    std::vector<std::string> runs;
    std::string current;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c = 0;
        // U8_NEXT moves `i` past the character and makes `c` negative for bytes that are not
        // UTF-8, so such bytes end a run like any other separator.
        U8_NEXT(bytes, i, length, c);
        const auto category = U_GET_GC_MASK(c);
        const bool letter = c >= 0 && ((category & U_GC_L_MASK) != 0 ||
                                       (!current.empty() && (category & U_GC_M_MASK) != 0));
        if (letter) {
            current.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        } else if (!current.empty()) {
            runs.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next run
            // is collected.
            current.clear();
        }
    }
    if (!current.empty()) runs.push_back(std::move(current));
    return runs;
}

std::string replaceCarets(std::string text) {
    std::replace(text.begin(), text.end(), '^', ' ');
    return text;
}

// The study's texts that are not UTF-8 (names of a disc's files and folders are bytes), each
// in base64 by the JSON pointer of its place; the place itself holds it made valid, for showing.
constexpr std::string_view nameBytesKey = "name_bytes";

// Puts back the bytes of each text listed under `nameBytesKey`. False when the list is not
// an object of base64 texts, each at the place of a text.
bool restoreNameBytes(nlohmann::json& value) {
    // A value that is not an object passes here and is left to the decoder to judge.
    if (!value.is_object()) return true;
    const auto list = value.find(nameBytesKey);
    if (list == value.end()) return true;
    if (!list->is_object()) return false;
    // The list is taken out before any place is looked up, so an entry cannot point into the list
    // itself and the decoder does not see the extra key.
    const nlohmann::json bytesByPlace = std::move(*list);
    value.erase(list);
    for (const auto& [place, bytes] : bytesByPlace.items()) {
        if (!bytes.is_string()) return false;
        const std::optional<std::string> name = base64Decode(bytes.get<std::string>());
        const nlohmann::json::json_pointer pointer(place);  // throws for a text that is no pointer
        // Only a text that already stands in the record may be replaced; an entry cannot add a
        // member or change the type of one.
        if (!name || !value.contains(pointer) || !value.at(pointer).is_string()) return false;
        value.at(pointer) = *name;
    }
    return true;
}

}  // namespace

std::string ImagingStudy::modalityName() const {
    const auto& names = imaging::modalityNames();
    for (const auto& code : imaging::splitList(modality.value_or(""))) {
        // Codes are upper-cased for the lookup, so the table's keys have to be upper case. A code
        // without a name is passed over for the next one.
        if (const auto found = names.find(text::upper(code)); found != names.end()) return found->second;
    }
    if (modality && !modality->empty()) return *modality;
    return "Imaging";
}

std::optional<std::string> ImagingStudy::regionsFromFileNames() const {
    std::vector<std::string> stems;
    for (const auto& stack : imageStacks) {
        // Names of slices follow a numbering pattern, so only the other stacks are searched for
        // region words.
        if (stack.isSliceSeries()) continue;
        for (const auto& file : stack.files) stems.push_back(text::lower(imaging::fileStem(file)));
    }
    std::vector<std::string> names;
    // The outer loop runs over the table, so regions come out in table order whatever the order of
    // the files, and one file name can count for several regions.
    for (const auto& region : imaging::regions()) {
        bool matched = false;
        bool left = false;
        bool right = false;
        for (const auto& stem : stems) {
            const bool matches = std::any_of(region.keywords.begin(), region.keywords.end(), [&](const auto& keyword) {
                // This is a plain substring search in lower-cased stems, so a keyword with a
                // capital letter would not match.
                return stem.find(keyword) != std::string::npos;
            });
            if (!matches) continue;
            matched = true;
            // Sides are gathered over all the stems that match the region: one file with "left"
            // and another with "right" are enough for the name for both sides, while a single side
            // gives the plain name.
            left = left || stem.find("left") != std::string::npos;
            right = right || stem.find("right") != std::string::npos;
        }
        if (matched) names.push_back(left && right ? region.bothSides : region.name);
    }
    if (names.empty()) return std::nullopt;
    return text::upperFirst(text::join(names, " & "));
}

std::optional<std::string> ImagingStudy::bodyPartName() const {
    // The sources are tried in order and the first with a result wins; they are not merged.
    if (auto regions = regionsFromFileNames()) return regions;

    std::vector<std::string> parts;
    for (const auto& piece : imaging::splitList(bodyPart.value_or(""))) {
        auto lowered = text::lower(piece);
        if (!lowered.empty()) parts.push_back(std::move(lowered));
    }
    // "KNEE, SHOULDER" becomes "Knee & shoulder": each part is lowered, then only the first letter
    // of the joined text is raised.
    if (!parts.empty()) return text::upperFirst(text::join(parts, " & "));

    std::vector<std::string> words;
    const auto& table = imaging::bodyPartWords();
    // Composing the accents (NFC) lets a decomposed description match table words stored in
    // composed form. Only whole runs of letters are looked up, not parts of words.
    for (const auto& run : letterRuns(text::nfc(text::lower(description.value_or(""))))) {
        // Different words can map to the same part, which is then named once.
        if (const auto found = table.find(run); found != table.end()) appendOnce(words, found->second);
    }
    if (!words.empty()) return text::upperFirst(text::join(words, " & "));
    return std::nullopt;
}

std::optional<std::string> ImagingStudy::shortInstitution() const {
    if (!institution) return std::nullopt;
    const std::string trimmed = text::trimSpacesAndTabs(*institution);
    // `name` is a view into `trimmed`, so the result is copied out at the end.
    std::string_view name = trimmed;
    if (name.empty()) return std::nullopt;
    for (const auto& prefix : imaging::institutionPrefixes()) {
        // The loop goes on after a match, so several prefixes can come off in list order. The size
        // test keeps a name that consists of nothing but a prefix from becoming empty.
        if (name.size() > prefix.size() && name.starts_with(prefix)) name.remove_prefix(prefix.size());
    }
    return std::string(name);
}

std::optional<std::string> ImagingStudy::rawDescription() const {
    if (description && !description->empty() && *description != path) return description;
    return std::nullopt;
}

std::string ImagingStudy::displayTitle() const {
    std::string title;
    if (const auto part = bodyPartName()) {
        // bodyPartName puts "&" between several parts; the modality then goes in front, as it
        // would otherwise seem to belong to the last part only.
        title = part->find('&') != std::string::npos ? modalityName() + std::string(middleDotSeparator) + *part
                                                     : *part + " " + modalityName();
    } else if (const auto shown = rawDescription()) {
        // Carets turn into spaces, so "KNEE^ROUTINE" is shown as "KNEE ROUTINE".
        title = modalityName() + std::string(middleDotSeparator) + replaceCarets(*shown);
    } else {
        title = modalityName() + " study";
    }
    if (const auto place = shortInstitution()) title += std::string(middleDotSeparator) + *place;
    return title;
}

std::vector<ImageStack> ImagingStudy::sliceStacks() const {
    std::vector<ImageStack> stacks;
    // The test here is the reverse of the one in pictureFiles, so each stack lands in exactly one
    // of the two results.
    std::copy_if(imageStacks.begin(), imageStacks.end(), std::back_inserter(stacks),
                 [](const ImageStack& stack) { return stack.isSliceSeries(); });
    return stacks;
}

std::vector<std::string> ImagingStudy::pictureFiles() const {
    std::vector<std::string> files;
    for (const auto& stack : imageStacks) {
        if (!stack.isSliceSeries()) files.insert(files.end(), stack.files.begin(), stack.files.end());
    }
    return files;
}

nlohmann::json ImagingStudy::toJSON() const {
    nlohmann::json value = jsonRecord::encode(*this);
    nlohmann::json bytesByPlace = nlohmann::json::object();
    // flatten returns a separate object that maps the JSON pointer of each leaf, such as
    // "/image_stacks/0/files/2", to its value. Being a copy, it is not disturbed when `value` is
    // changed in the loop, and `name` still holds the exact bytes when they are encoded.
    const nlohmann::json texts = value.flatten();
    for (const auto& [place, text] : texts.items()) {
        if (!text.is_string() || text::isValidUTF8(text.get_ref<const std::string&>())) continue;
        const std::string& name = text.get_ref<const std::string&>();
        value.at(nlohmann::json::json_pointer(place)) = text::toValidUTF8(name);
        bytesByPlace[place] = base64Encode(name);
    }
    // The key is written only when some text needed it, so a study of plain UTF-8 texts carries no
    // extra member.
    if (!bytesByPlace.empty()) value[std::string(nameBytesKey)] = std::move(bytesByPlace);
    return value;
}

std::optional<ImagingStudy> ImagingStudy::fromJSON(const nlohmann::json& value) {
    // Restoring removes the list and overwrites texts, so it works on a copy and leaves the
    // caller's value as it was.
    nlohmann::json exact = value;
    try {
        if (!restoreNameBytes(exact)) return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return jsonRecord::tryDecode<ImagingStudy>(exact);
}

std::string ImagingStudy::toJSONText() const {
    return toJSON().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<ImagingStudy> ImagingStudy::fromJSONText(std::string_view text) {
    const std::optional<nlohmann::json> value = tryParseBoundedJSON(text);
    if (!value) return std::nullopt;
    return fromJSON(*value);
}

}  // namespace zelt
