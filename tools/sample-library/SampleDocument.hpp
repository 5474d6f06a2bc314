#pragma once

// What the sample library's documents say: the printed blocks of each page in the original
// language and in English, and the structured data the model is made to give back. The files
// are drawn from these facts and the fake model answers from the same facts, so what a
// screen shows always matches the paper it came from.

#include <cstdint>
#include <string>
#include <vector>

#include "ZeltCore/store/Extraction.hpp"

namespace zelt::sample {

struct Block {
    enum class Kind { letterhead, heading, text, table, signature };
    Kind kind = Kind::text;
    std::vector<std::string> lines;               // letterhead, heading, text, signature
    std::vector<std::vector<std::string>> rows;   // table: the first row is the header

    bool operator==(const Block&) const = default;
};

struct Page {
    std::vector<Block> original;
    std::vector<Block> english;  // empty when the page is in English

    bool operator==(const Page&) const = default;
};

// How the document reaches the folder.
enum class Form {
    pdf,        // drawn with a text layer
    scan,       // each page drawn as a picture inside a PDF, no text layer
    photo,      // one JPEG of the paper, stored sideways with an EXIF rotation
    docx,       // an office letter
    text,       // a plain text note
    other,      // written by another step (the imaging or the mail export)
};

struct Document {
    std::string path;  // relative to the Medical folder
    Form form = Form::pdf;
    std::string language;  // ISO 639-1 of the original
    std::string day;       // YYYY-MM-DD: the file's modification day
    std::vector<Page> pages;
    Extraction extraction;
    bool processed = true;  // false: left waiting in the queue

    bool operator==(const Document&) const = default;
};

// Markdown of blocks: tables as Markdown tables, other blocks as lines.
std::string markdown(const std::vector<Block>& blocks);

}  // namespace zelt::sample
