#include "ZeltCore/backup/BackupManifestLimit.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/backup/BackupError.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::Backup {

namespace {

using nlohmann::json;

// The keys and values outside "files", with room for a long "app" text.
constexpr std::uint64_t fixedBytes = 64u << 10;
// One entry is about 150 bytes of keys, indentation, checksum and size besides its path.
constexpr std::uint64_t entryBytes = 256;
// A manifest is an object holding the list of entries, each an object.
constexpr std::size_t deepestNesting = 3;
// Values of one entry (the object and its fields), with room to spare; and those outside them.
constexpr std::uint64_t valuesPerEntry = 8;
constexpr std::uint64_t otherValues = 256;

// A name's bytes in base64, with their key and indentation, where a name is no UTF-8.
constexpr std::uint64_t pathBytesLine = 32;

std::uint64_t base64Bytes(std::uint64_t bytes) { return (bytes + 2) / 3 * 4; }

// The bytes of a path as the manifest's writer puts it in JSON: a control character escaped
// ("\u001f"; six at most), a quote or backslash after a backslash, a byte that is no UTF-8 as
// the replacement character (three bytes), anything else as it is; and for a name that is no
// UTF-8, its bytes once more in base64.
std::uint64_t writtenBytes(std::string_view path) {
    std::uint64_t bytes = 0;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) bytes += 6;
        else if (c == '"' || c == '\\') bytes += 2;
        else if (byte >= 0x80) bytes += 3;
        else bytes += 1;
    }
    if (!text::isValidUTF8(path)) bytes += pathBytesLine + base64Bytes(path.size());
    return bytes;
}

BackupError damaged(const std::string& what) { return BackupError::hdiutil("the backup file is damaged (" + what + ")"); }

// Builds the tree from the parser's events, refusing (by returning false) as soon as it would
// hold more than a manifest of `files` files can. Not for other use than one parse.
class BoundedTree final : public json::json_sax_t {
public:
    BoundedTree(std::uint64_t files, std::uint64_t longestText)
        : files_(files), longestText_(longestText), maximumValues_(valuesPerEntry * files + otherValues) {}

    json root;
    std::string refusal;  // why the text was refused, when it was
    std::optional<json::parse_error> syntaxError;
    std::optional<json::out_of_range> rangeError;

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, const string_t&) override { return add(value); }
    bool string(string_t& value) override { return fits(value) && add(std::move(value)); }
    bool binary(binary_t&) override { return refuse("its manifest is not JSON text"); }
    bool key(string_t& name) override {
        if (!fits(name)) return false;
        slot_ = &(*open_.back())[name];
        return true;
    }
    bool start_object(std::size_t) override { return open(json::value_t::object); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::value_t::array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        if (const auto* syntax = dynamic_cast<const json::parse_error*>(&error)) syntaxError.emplace(*syntax);
        if (const auto* range = dynamic_cast<const json::out_of_range*>(&error)) rangeError.emplace(*range);
        return false;
    }

private:
    bool refuse(std::string why) {
        refusal = std::move(why);
        return false;
    }

    // Texts outside the entries may be long ("app"); those of an entry no longer than a file
    // system allows a path, or than the longest counted name is written (shown with its bytes
    // that are no UTF-8 replaced, or in base64).
    bool fits(const std::string& text) {
        const std::uint64_t most = open_.size() < 2 ? fixedBytes : longestText_;
        if (text.size() <= most) return true;
        return refuse("its manifest holds a text of " + numbers::integer(static_cast<std::int64_t>(text.size())) +
                      " bytes");
    }

    template <class Value>
    bool add(Value&& value) {
        return place(json(std::forward<Value>(value))) != nullptr;
    }

    json* place(json value) {
        if (++values_ > maximumValues_) {
            refuse("its manifest lists more than its " + numbers::integer(static_cast<std::int64_t>(files_)) + " files");
            return nullptr;
        }
        if (open_.empty()) {
            root = std::move(value);
            return &root;
        }
        json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *slot_ = std::move(value);
        return slot_;
    }

    bool open(json::value_t kind) {
        if (open_.size() >= deepestNesting) return refuse("its manifest is nested deeper than a list of files");
        json* made = place(json(kind));
        if (!made) return false;
        open_.push_back(made);
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    std::uint64_t files_;
    std::uint64_t longestText_;
    std::uint64_t maximumValues_;
    std::uint64_t values_ = 0;
    std::vector<json*> open_;  // the object or array each value goes into, innermost last
    json* slot_ = nullptr;     // where the value after a key goes
};

}  // namespace

ManifestLimit::ManifestLimit() : bytes_(fixedBytes) {}

void ManifestLimit::count(const BackupImage::Item& item) {
    constexpr std::string_view medical = "Medical/";
    if (item.isFolder || !item.path.starts_with(medical)) return;
    ++files_;
    const std::string_view path = std::string_view(item.path).substr(medical.size());
    bytes_ += entryBytes + writtenBytes(path);
    if (!text::isValidUTF8(path)) longestText_ = std::max({longestText_, 3 * path.size(), base64Bytes(path.size())});
}

void ManifestLimit::check(std::uint64_t size) const {
    if (size <= bytes_) return;
    throw damaged("its manifest is larger than a list of its " + numbers::integer(static_cast<std::int64_t>(files_)) +
                  " files can be");
}

json ManifestLimit::parse(std::string_view text) const {
    BoundedTree tree(files_, longestText_);
    if (json::sax_parse(text, &tree)) return std::move(tree.root);
    if (tree.syntaxError) throw *tree.syntaxError;
    if (tree.rangeError) throw *tree.rangeError;
    throw damaged(tree.refusal);
}

}  // namespace zelt::Backup
