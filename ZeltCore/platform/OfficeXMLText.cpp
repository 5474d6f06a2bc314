/*
 * Pulls plain text out of the main XML part of a word processor document with a single Expat pass.
 * collect owns the parser and forwards its callbacks to a Collector, which appends to its text;
 * WordCollector and OpenDocumentCollector differ in which elements count as text, breaks or
 * content to skip. Both skip a subtree by counting its depth. A handler refuses a document by
 * stopping the parser, which makes XML_Parse fail and the result empty, the same as for malformed
 * XML.
 */
#include "ZeltCore/platform/OfficeXMLText.hpp"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

namespace zelt {
namespace {

// Expat joins the two with this character, so "w:t" arrives as the namespace URI, '|' and "t".
// Elements are therefore recognised whatever prefix the file uses.
constexpr char separator = '|';  // between a namespace and a local name in Expat's names

// Transitional and strict files use different namespaces for the same elements; isWord accepts
// either.
constexpr std::string_view wordMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view wordStrict = "http://purl.oclc.org/ooxml/wordprocessingml/main";
constexpr std::string_view markupCompatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr std::string_view odfText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view odfOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";

// A run of <text:s/> spaces is capped: the count is the file's word, not ours.
constexpr long maxSpaceRun = 1000;
// Space runs let a small part expand many times over; text beyond this makes the part unreadable.
constexpr std::size_t maxCollectedText = 64 * 1024 * 1024;

// Both views point into Expat's string and are valid only during the callback that received it.
struct Name {
    std::string_view space;
    std::string_view local;
};

// Splits at the last separator, since a local name cannot contain '|' but a URI might. A name
// without a namespace gets an empty space.
Name split(const XML_Char* name) {
    std::string_view whole(name);
    const std::size_t at = whole.rfind(separator);
    if (at == std::string_view::npos) return {{}, whole};
    return {whole.substr(0, at), whole.substr(at + 1)};
}

// Collects the text of one document; subclasses say what the elements mean.
class Collector {
public:
    virtual ~Collector() = default;
    virtual void start(Name name, const XML_Char** attributes) = 0;
    virtual void end(Name name) = 0;
    virtual void characters(std::string_view text) = 0;
    std::string text;
    XML_Parser parser = nullptr;
};

// Lets unique_ptr free the parser on each return path of collect.
struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// Runs the parser over the whole part and moves the text out, so a collector serves one call only.
std::optional<std::string> collect(std::string_view xml, Collector& collector) {
    // XML_Parse takes the length as an int; a larger size would not survive the cast below.
    if (xml.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreateNS(nullptr, separator));
    if (!parser) return std::nullopt;
    XML_SetUserData(parser.get(), &collector);
    XML_SetElementHandler(
        parser.get(),
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto* collector = static_cast<Collector*>(data);
            collector->start(split(name), attributes);
            // Checked after each start because one short element can add 1000 spaces: about 67,000
            // of them, some 1.5 MB of XML, would pass the 64 MiB limit. Stopping with XML_FALSE
            // cannot be resumed and makes XML_Parse report an error.
            if (collector->text.size() > maxCollectedText) XML_StopParser(collector->parser, XML_FALSE);
        },
        [](void* data, const XML_Char* name) { static_cast<Collector*>(data)->end(split(name)); });
    XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* text, int length) {
        auto* collector = static_cast<Collector*>(data);
        collector->characters(std::string_view(text, static_cast<std::size_t>(length)));
        if (collector->text.size() > maxCollectedText) XML_StopParser(collector->parser, XML_FALSE);
    });
    // Office XML never declares a DTD; one that does is refused before any entity is read.
    collector.parser = parser.get();
    XML_SetStartDoctypeDeclHandler(parser.get(), [](void* data, const XML_Char*, const XML_Char*, const XML_Char*,
                                                     int) {
        XML_StopParser(static_cast<Collector*>(data)->parser, XML_FALSE);
    });
    if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK) {
        return std::nullopt;
    }
    return std::move(collector.text);
}

// Expat passes names and values alternately and ends the array with a null pointer, hence the step
// of two. Returns null when the attribute is absent.
const XML_Char* attribute(const XML_Char** attributes, std::string_view space, std::string_view local) {
    for (int i = 0; attributes[i]; i += 2) {
        const Name name = split(attributes[i]);
        if (name.space == space && name.local == local) return attributes[i + 1];
    }
    return nullptr;
}

class WordCollector final : public Collector {
public:
    void start(Name name, const XML_Char**) override {
        // A text box comes twice: as drawn (the choice) and as an older drawing (the fallback).
        if (skipDepth_ > 0 || (name.space == markupCompatibility && name.local == "Fallback")) {
            // Counts the skipped element itself and everything open inside it. Fallback, p and t
            // open give 3, and their three ends bring it back to 0, where reading resumes.
            ++skipDepth_;
            return;
        }
        if (!isWord(name)) return;
        if (name.local == "t") inText_ = true;
        else if (name.local == "tab") text += '\t';
        else if (name.local == "br" || name.local == "cr") text += '\n';
    }
    void end(Name name) override {
        if (skipDepth_ > 0) {
            --skipDepth_;
            return;
        }
        if (!isWord(name)) return;
        if (name.local == "t") inText_ = false;
        else if (name.local == "p") text += '\n';
    }
    void characters(std::string_view chars) override {
        // Only characters inside a t element are text. This leaves out the indentation between
        // elements, and also field instructions and deleted text, which sit in elements of other
        // names.
        if (inText_ && skipDepth_ == 0) text.append(chars);
    }

private:
    static bool isWord(Name name) { return name.space == wordMain || name.space == wordStrict; }
    bool inText_ = false;
    int skipDepth_ = 0;
};

class OpenDocumentCollector final : public Collector {
public:
    void start(Name name, const XML_Char** attributes) override {
        if (skipDepth_ > 0 || isSkipped(name)) {
            ++skipDepth_;
            return;
        }
        if (name.space != odfText) return;
        if (name.local == "p" || name.local == "h") {
            // A depth rather than a flag, because a paragraph can hold a frame with paragraphs of
            // its own; the outer one goes on after the inner one ends.
            ++paragraphDepth_;
            afterSpace_ = true;  // leading white space of a paragraph is dropped
        } else if (name.local == "s") {
            long count = 1;
            if (const XML_Char* c = attribute(attributes, odfText, "c")) count = std::strtol(c, nullptr, 10);
            // Clamped before the cast, since a negative count would become a huge size. "5000"
            // gives 1000 spaces; "-3" and text that is no number give 1.
            text.append(static_cast<std::size_t>(std::clamp(count, 1L, maxSpaceRun)), ' ');
            afterSpace_ = false;
        } else if (name.local == "tab") {
            text += '\t';
            afterSpace_ = false;
        } else if (name.local == "line-break") {
            text += '\n';
            afterSpace_ = false;
        }
    }
    void end(Name name) override {
        if (skipDepth_ > 0) {
            --skipDepth_;
            return;
        }
        if (name.space == odfText && (name.local == "p" || name.local == "h") && paragraphDepth_ > 0) {
            --paragraphDepth_;
            text += '\n';
            afterSpace_ = true;
        }
    }
    void characters(std::string_view chars) override {
        if (skipDepth_ > 0 || paragraphDepth_ == 0) return;
        // Collapses each run of white space to one space: "a", newline, two spaces, "b" becomes "a
        // b". afterSpace_ outlives the call because Expat may deliver one run of text in several
        // pieces. Going by bytes suits UTF-8, where these four values never occur inside a longer
        // character.
        for (const char c : chars) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                if (!afterSpace_) text += ' ';
                afterSpace_ = true;
            } else {
                text += c;
                afterSpace_ = false;
            }
        }
    }

private:
    // Comments and the record of deleted text are not the document's text.
    static bool isSkipped(Name name) {
        // Both hold paragraphs of their own, which would otherwise land in the middle of the text.
        return (name.space == odfOffice && name.local == "annotation") ||
               (name.space == odfText && name.local == "tracked-changes");
    }
    int skipDepth_ = 0;
    int paragraphDepth_ = 0;
    // True when a further white space character would add nothing: at a paragraph's start or after
    // a space already written.
    bool afterSpace_ = true;
};

}  // namespace

std::optional<std::string> wordprocessingText(std::string_view xml) {
    WordCollector collector;
    return collect(xml, collector);
}

std::optional<std::string> openDocumentText(std::string_view xml) {
    OpenDocumentCollector collector;
    return collect(xml, collector);
}

}  // namespace zelt
