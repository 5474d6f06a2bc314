#pragma once

// One MIME entity of an e-mail message (RFC 822 / RFC 2045 family) with its nested parts.
// The reader is tolerant: malformed input gives a best-effort tree, never an error.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

class MIMEPart final {
public:
    // Hostile mail must not exhaust the stack or memory: deeper multiparts stay leaves, and
    // parts beyond the entity budget of one message are dropped.
    static constexpr int kMaxDepth = 32;
    static constexpr std::size_t kMaxEntities = 10'000;
    // Header fields are read from at most this much of an entity's header block.
    static constexpr std::size_t kMaxHeaderBytes = std::size_t{1} << 20;

    MIMEPart() = default;
    // Parses one entity (a whole message or one part) with all nested parts.
    explicit MIMEPart(std::string data);

    // Header names lower-cased as written before the colon (not trimmed); values unfolded,
    // trimmed of blanks, still in transport form. The first field of a name wins.
    const std::map<std::string, std::string>& headers() const { return headers_; }
    // Everything after the blank line ending the header block, still transfer-encoded.
    std::string_view body() const;
    const std::vector<MIMEPart>& parts() const { return parts_; }

    std::string contentType() const;
    std::optional<std::string> parameter(std::string_view name, std::string_view header) const;
    std::string disposition() const;
    std::optional<std::string> filename() const;
    std::string decoded() const;
    std::string text() const;
    // The entities without sub-parts, depth first; pointers into this tree.
    std::vector<const MIMEPart*> leaves() const;
    // The header with encoded words decoded; "" when absent.
    std::string header(std::string_view name) const;

    static std::string decodeWords(std::string_view text);
    static std::string quotedPrintable(std::string_view bytes);
    // The ICU converter name to decode a charset with; "UTF-8" for none or an unknown name.
    static std::string encoding(std::optional<std::string_view> charset);
    static std::string plainText(std::string_view html);

    bool operator==(const MIMEPart& other) const;

private:
    MIMEPart(std::shared_ptr<const std::string> storage, std::size_t begin, std::size_t end, int depth,
             std::size_t& budget);
    void parse(std::size_t begin, std::size_t end, int depth, std::size_t& budget);

    static std::vector<std::string> splitParameters(std::string_view value);
    static std::string decodeExtended(std::string_view value);
    static std::string percentBytes(std::string_view text);

    // Every entity of one message shares the message bytes; a part is a range of them.
    std::shared_ptr<const std::string> storage_;
    std::size_t bodyBegin_ = 0;
    std::size_t bodyEnd_ = 0;
    std::map<std::string, std::string> headers_;
    std::vector<MIMEPart> parts_;
};

}  // namespace zelt
