#include "ZeltCore/mail/MIMEPart.hpp"

#include "ZeltCore/mail/Charset.hpp"
#include "ZeltCore/mail/MailText.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace zelt {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Standard base64 with "=" padding; bytes outside the alphabet are skipped. Nothing when what
// remains is not valid base64 (wrong length, padding in the middle).
std::optional<std::string> lenientBase64Decode(std::string_view input) {
    // Base64 of the bytes of the alphabet and "=", every other byte skipped: nothing unless
    // they come in fours, "=" only as padding at the very end. Table-driven, as attachments
    // of many megabytes pass through here.
    static constexpr auto values = [] {
        std::array<signed char, 256> table{};
        table.fill(-1);
        constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
        table[static_cast<unsigned char>('=')] = 64;
        return table;
    }();
    std::size_t count = 0;
    for (char c : input) count += values[static_cast<unsigned char>(c)] >= 0 ? 1 : 0;
    if (count % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(count / 4 * 3);
    int quad[4];
    int filled = 0;
    std::size_t seen = 0;
    for (char c : input) {
        const int value = values[static_cast<unsigned char>(c)];
        if (value < 0) continue;
        quad[filled++] = value;
        seen += 1;
        if (filled < 4) continue;
        filled = 0;
        const bool last = seen == count;
        const int padding = last ? (quad[3] == 64) + (quad[2] == 64 && quad[3] == 64) : 0;
        std::uint32_t n = 0;
        for (int j = 0; j < 4; ++j) {
            const int digit = j >= 4 - padding ? 0 : quad[j];
            if (digit == 64) return std::nullopt;
            n = (n << 6) | static_cast<std::uint32_t>(digit);
        }
        out += static_cast<char>((n >> 16) & 0xFF);
        if (padding < 2) out += static_cast<char>((n >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(n & 0xFF);
    }
    return out;
}

// Percent-decoding as UTF-8 text: nothing for a malformed escape or invalid UTF-8.
std::optional<std::string> removingPercentEncoding(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (!text::isValidUTF8(out)) return std::nullopt;
    return out;
}

bool onlySpacesAndTabs(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The first piece of a header value split at ";" (empty pieces dropped), trimmed and lower-cased.
std::optional<std::string> firstPiece(std::string_view value) {
    for (std::string_view piece : mail::split(value, ";")) {
        if (!piece.empty()) return text::lower(text::trimBlanks(piece));
    }
    return std::nullopt;
}

}  // namespace

MIMEPart::MIMEPart(std::string data) : storage_(std::make_shared<const std::string>(std::move(data))) {
    std::size_t budget = kMaxEntities - 1;
    parse(0, storage_->size(), 0, budget);
}

MIMEPart::MIMEPart(std::shared_ptr<const std::string> storage, std::size_t begin, std::size_t end, int depth,
                   std::size_t& budget)
    : storage_(std::move(storage)) {
    parse(begin, end, depth, budget);
}

void MIMEPart::parse(std::size_t begin, std::size_t end, int depth, std::size_t& budget) {
    const std::string_view data(storage_->data() + begin, end - begin);

    const std::size_t crlf = data.find("\r\n\r\n");
    const std::size_t lf = data.find("\n\n");
    std::size_t headerEnd = data.size();
    std::size_t separator = 0;
    if (data.starts_with("\r\n") || data.starts_with("\n")) {
        // No header fields: a part whose delimiter line is followed directly by the empty line.
        // Searching for the blank line would find none here and take the body for headers.
        headerEnd = 0;
        separator = data.front() == '\n' ? 1 : 2;
    } else if (crlf != std::string_view::npos && (lf == std::string_view::npos || crlf < lf)) {
        headerEnd = crlf;
        separator = 4;
    } else if (lf != std::string_view::npos) {
        headerEnd = lf;
        separator = 2;
    }
    bodyBegin_ = separator == 0 ? end : begin + headerEnd + separator;
    bodyEnd_ = end;

    const std::string block =
        text::replaceAll(text::toValidUTF8(data.substr(0, std::min(headerEnd, kMaxHeaderBytes))), "\r\n", "\n");
    std::string pendingName;
    std::string pendingValue;
    auto flush = [&] {
        if (!pendingName.empty() && !headers_.contains(pendingName)) {
            headers_.emplace(pendingName, std::string(text::trimBlanks(pendingValue)));
        }
        pendingName.clear();
        pendingValue.clear();
    };
    for (std::string_view line : mail::split(block, "\n")) {
        if (line.empty()) {
            flush();
        } else if (line.front() == ' ' || line.front() == '\t') {
            pendingValue += ' ';
            pendingValue += text::trimBlanks(line);
        } else {
            flush();
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            pendingName = text::lower(line.substr(0, colon));
            pendingValue = std::string(line.substr(colon + 1));
        }
    }
    flush();

    if (depth >= kMaxDepth || !contentType().starts_with("multipart/")) return;
    const std::optional<std::string> boundary = parameter("boundary", "content-type");
    if (!boundary) return;

    const std::string delimiter = "--" + *boundary;
    const std::string_view content = body();
    std::size_t previous = content.find(delimiter);
    while (previous != std::string_view::npos && budget > 0) {
        const std::size_t next = content.find(delimiter, previous + delimiter.size());
        if (next == std::string_view::npos) break;
        // The rest of the delimiter line is skipped; without a line feed before the next
        // delimiter the part is empty.
        const std::size_t afterDelimiter = previous + delimiter.size();
        const std::size_t lineEnd = content.substr(afterDelimiter, next - afterDelimiter).find('\n');
        if (lineEnd != std::string_view::npos) {
            const std::size_t start = afterDelimiter + lineEnd + 1;
            std::size_t stop = next;
            if (stop > start && content[stop - 1] == '\n') --stop;
            if (stop > start && content[stop - 1] == '\r') --stop;
            if (stop > start) {
                --budget;
                parts_.push_back(MIMEPart(storage_, bodyBegin_ + start, bodyBegin_ + stop, depth + 1, budget));
            }
        }
        previous = next;
    }
}

std::string_view MIMEPart::body() const {
    if (!storage_) return {};
    return std::string_view(storage_->data() + bodyBegin_, bodyEnd_ - bodyBegin_);
}

bool MIMEPart::operator==(const MIMEPart& other) const {
    return headers_ == other.headers_ && body() == other.body() && parts_ == other.parts_;
}

std::string MIMEPart::contentType() const {
    const auto it = headers_.find("content-type");
    if (it == headers_.end()) return "text/plain";
    return firstPiece(it->second).value_or("text/plain");
}

std::string MIMEPart::disposition() const {
    const auto it = headers_.find("content-disposition");
    if (it == headers_.end()) return "";
    return firstPiece(it->second).value_or("");
}

std::vector<std::string> MIMEPart::splitParameters(std::string_view value) {
    std::vector<std::string> pieces;
    std::string current;
    bool insideQuotes = false;
    for (char c : value) {
        if (c == '"') insideQuotes = !insideQuotes;
        if (c == ';' && !insideQuotes) {
            pieces.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    pieces.push_back(std::move(current));
    return pieces;
}

std::optional<std::string> MIMEPart::parameter(std::string_view name, std::string_view header) const {
    const auto it = headers_.find(std::string(header));
    if (it == headers_.end()) return std::nullopt;
    const std::vector<std::string> pieces = splitParameters(it->second);
    if (pieces.size() < 2) return std::nullopt;

    struct Section {
        std::int64_t number;
        std::string value;
        bool encoded;
    };
    const std::string starred = std::string(name) + "*";
    std::optional<std::string> direct;
    std::vector<Section> sections;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::string_view piece = pieces[i];
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string key = text::lower(text::trimBlanks(piece.substr(0, equals)));
        std::string_view value = text::trimBlanks(piece.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);

        if (key == name) {
            direct = decodeWords(value);
        } else if (key == starred) {
            direct = decodeExtended(value);
        } else if (key.starts_with(starred)) {
            std::string_view rest = std::string_view(key).substr(starred.size());
            const bool encoded = rest.ends_with('*');
            if (encoded) rest.remove_suffix(1);
            if (const auto number = numbers::parseInteger(rest)) {
                sections.push_back({*number, std::string(value), encoded});
            }
        }
    }
    if (direct) return direct;
    if (sections.empty()) return std::nullopt;
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section& a, const Section& b) { return a.number < b.number; });
    std::string joined;
    bool anyEncoded = false;
    for (const Section& section : sections) {
        joined += section.value;
        anyEncoded = anyEncoded || section.encoded;
    }
    return anyEncoded ? decodeExtended(joined) : joined;
}

std::optional<std::string> MIMEPart::filename() const {
    std::optional<std::string> value = parameter("filename", "content-disposition");
    if (!value) value = parameter("name", "content-type");
    if (!value) return std::nullopt;
    std::string trimmed = text::trim(*value);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

std::string MIMEPart::decoded() const {
    const auto it = headers_.find("content-transfer-encoding");
    const std::string encoding = it == headers_.end() ? std::string() : text::lower(text::trimBlanks(it->second));
    if (encoding == "base64") return lenientBase64Decode(body()).value_or("");
    if (encoding == "quoted-printable") return quotedPrintable(body());
    return std::string(body());
}

std::string MIMEPart::text() const {
    return mail::decodeCharsetOrUTF8(decoded(), encoding(parameter("charset", "content-type")));
}

std::vector<const MIMEPart*> MIMEPart::leaves() const {
    std::vector<const MIMEPart*> out;
    if (parts_.empty()) {
        out.push_back(this);
        return out;
    }
    for (const MIMEPart& part : parts_) {
        std::vector<const MIMEPart*> below = part.leaves();
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

std::string MIMEPart::header(std::string_view name) const {
    const auto it = headers_.find(std::string(name));
    return it == headers_.end() ? std::string() : decodeWords(it->second);
}

std::string MIMEPart::quotedPrintable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '=') {
            out += c;
            continue;
        }
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (i + 2 < bytes.size()) {
            if (bytes[i + 1] == '\r' && bytes[i + 2] == '\n') {
                i += 2;
                continue;
            }
            const int high = hexValue(bytes[i + 1]);
            const int low = hexValue(bytes[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += '=';
    }
    return out;
}

std::string MIMEPart::encoding(std::optional<std::string_view> charset) {
    if (!charset || charset->empty()) return "UTF-8";
    return mail::charsetConverterName(*charset).value_or("UTF-8");
}

std::string MIMEPart::decodeWords(std::string_view text) {
    if (text.find("=?") == std::string_view::npos) return std::string(text);
    constexpr auto npos = std::string_view::npos;
    std::string out;
    bool lastWasWord = false;
    std::size_t rest = 0;
    for (;;) {
        const std::size_t open = text.find("=?", rest);
        if (open == npos) {
            out.append(text.substr(rest));
            return out;
        }
        const std::string_view before = text.substr(rest, open - rest);
        if (!(lastWasWord && onlySpacesAndTabs(before))) out.append(before);

        // The text after "=?" split at "?" into at most four pieces.
        const std::size_t start = open + 2;
        const std::size_t q1 = text.find('?', start);
        const std::size_t q2 = q1 == npos ? npos : text.find('?', q1 + 1);
        const std::size_t q3 = q2 == npos ? npos : text.find('?', q2 + 1);
        const bool isWord = q3 != npos && q3 + 1 < text.size() && text[q3 + 1] == '=' &&
                            text::graphemeCount(text.substr(q1 + 1, q2 - q1 - 1)) == 1;
        if (!isWord) {
            out.append("=?");
            rest = start;
            lastWasWord = false;
            continue;
        }
        std::string_view charset;
        for (std::string_view piece : mail::split(text.substr(start, q1 - start), "*")) {
            if (!piece.empty()) {
                charset = piece;
                break;
            }
        }
        const std::string converter = encoding(charset);
        const std::string_view method = text.substr(q1 + 1, q2 - q1 - 1);
        const std::string_view payload = text.substr(q2 + 1, q3 - q2 - 1);
        std::string bytes;
        if (method == "b" || method == "B") {
            bytes = lenientBase64Decode(payload).value_or("");
        } else {
            std::string underscored(payload);
            std::replace(underscored.begin(), underscored.end(), '_', ' ');
            bytes = quotedPrintable(underscored);
        }
        out.append(mail::decodeCharsetOrUTF8(bytes, converter));
        rest = q3 + 2;
        lastWasWord = true;
    }
}

std::string MIMEPart::percentBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string MIMEPart::decodeExtended(std::string_view value) {
    const std::size_t first = value.find('\'');
    const std::size_t second = first == std::string_view::npos ? first : value.find('\'', first + 1);
    if (second != std::string_view::npos) {
        const std::string_view charset = value.substr(0, first);
        const std::string bytes = percentBytes(value.substr(second + 1));
        return mail::decodeCharsetOrUTF8(bytes, encoding(charset));
    }
    return removingPercentEncoding(value).value_or(std::string(value));
}

}  // namespace zelt
