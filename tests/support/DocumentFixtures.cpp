/*
 * Writes small documents and pictures for tests and reads pictures back. PDF and TIFF are laid out
 * by hand, byte offsets included, so a test controls each page, frame and claimed size; zip-based
 * formats go through libzip, pictures through libvips and PDF encryption through the qpdf program.
 * The Word and OpenDocument writers only wrap the caller's XML in the parts around it and hand the
 * rest to the zip writer. Failures of these libraries and tools are thrown as std::runtime_error,
 * after their handles are released.
 */
#include "tests/support/DocumentFixtures.hpp"

#include "ZeltCore/platform/ChildProcess.hpp"
#include "ZeltCore/util/Numbers.hpp"

#include <sys/stat.h>
#include <vips/vips.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>

namespace zelt::test {
namespace {

void startVips() {
    static std::once_flag once;
    // Should the start fail, the exception leaves the flag unset, so the next call tries again.
    std::call_once(once, [] {
        if (vips_init("zelt-tests") != 0) throw std::runtime_error("libvips did not start");
    });
}

std::string vipsFailure(const std::string& what) {
    std::string message = what + ": " + vips_error_buffer();
    // libvips appends to its error buffer; uncleared, this text would turn up again in the next
    // failure's message.
    vips_error_clear();
    return message;
}

void put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void put32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

}  // namespace

void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // After a failed open the write does nothing and the stream stays failed, so this also catches
    // a path that cannot be opened.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Objects 1 to 3 are the catalog, the page tree and the font. Page i (from 0) is then object 4 +
// 2i and its content 5 + 2i, so two pages make seven objects. The references are written from
// these formulas before the objects exist: adding a shared object means changing both.
std::string pdfBytes(const std::vector<PDFPage>& pages) {
    std::vector<std::string> objects;  // object n is objects[n - 1]
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const PDFPage& page = pages[i];
        std::string content;
        // The text lands in a PDF literal string unescaped, so the caller must escape parentheses
        // and backslashes. Its bytes are read as WinAnsi, not UTF-8. Without text the page keeps
        // an empty content stream.
        if (!page.text.empty()) content = "BT /F1 12 Tf 20 20 Td (" + page.text + ") Tj ET\n";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + numbers::shortestTrimmed(page.width) + " " +
                          numbers::shortestTrimmed(page.height) + "] /Rotate " + std::to_string(page.rotate) +
                          " /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(5 + 2 * i) +
                          " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    }

    // The four bytes above 127 in the comment tell tools that the file is binary, so that they
    // don't convert its line ends.
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t n = 0; n < objects.size(); ++n) {
        // Taken before the object is appended: the table must point at the object's number. The
        // first one starts at 15, right after the header.
        offsets.push_back(pdf.size());
        pdf += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // Object 0 is the head of the free list and counts in the size, hence the + 1.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        std::string number = std::to_string(offset);
        // Each entry must be exactly 20 bytes, since readers compute its position: offset 15
        // becomes 0000000015, and the space before the line break belongs to the entry.
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

void encryptPDF(const std::filesystem::path& in, const std::filesystem::path& out, const std::string& userPassword) {
    const std::filesystem::path qpdf = ChildProcess::findOnPath("qpdf");
    if (qpdf.empty()) throw std::runtime_error("qpdf is not installed (scripts/install-deps)");
    // qpdf takes the user password, the owner password and the key length in this order. The
    // prefix keeps the two passwords different.
    const ChildProcess::Result result = ChildProcess::run(
        qpdf, {"--encrypt", userPassword, "owner-" + userPassword, "256", "--", in.string(), out.string()},
        ChildProcess::Limits{});
    // qpdf also ends with a status other than 0 when it only has warnings; that counts as a
    // failure here.
    if (result.outcome != ChildProcess::Outcome::exited || result.exitStatus != 0) {
        throw std::runtime_error("qpdf could not encrypt " + in.string());
    }
}

bool closeTo(Colour a, Colour b, int tolerance) {
    // Each channel is compared by itself, with the limit included: at tolerance 10, 200 matches
    // 210 but not 211.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

Colour Picture::at(int x, int y) const {
    // Pixels lie row by row with their bands side by side: in a picture 10 wide with 3 bands, (2,
    // 1) starts at (1 * 10 + 2) * 3 = 36. At least three bands are needed, and x must be below the
    // width, as only the end of the whole buffer is checked.
    const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                    static_cast<std::size_t>(bands);
    return {pixels.at(at), pixels.at(at + 1), pixels.at(at + 2)};
}

Picture splitPicture(int width, int height, Colour left, Colour right) {
    std::vector<std::uint8_t> row;
    row.reserve(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        // With an odd width the right side gets the extra column: of 5 columns, 0 and 1 are left,
        // 2 to 4 right.
        const Colour c = x < width / 2 ? left : right;
        row.insert(row.end(), {c.r, c.g, c.b});
    }
    Picture picture{width, height, 3, {}};
    picture.pixels.reserve(row.size() * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) picture.pixels.insert(picture.pixels.end(), row.begin(), row.end());
    return picture;
}

void writePicture(const std::filesystem::path& file, const Picture& picture, int orientation) {
    startVips();
    VipsImage* image = vips_image_new_from_memory_copy(picture.pixels.data(), picture.pixels.size(), picture.width,
                                                       picture.height, picture.bands, VIPS_FORMAT_UCHAR);
    if (!image) throw std::runtime_error(vipsFailure("picture"));
    // Only the tag is set; the pixels are not turned. 0 leaves the tag out.
    if (orientation > 0) vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
    // libvips picks the format from the file name's suffix.
    const int failed = vips_image_write_to_file(image, file.c_str(), nullptr);
    g_object_unref(image);
    if (failed) throw std::runtime_error(vipsFailure("cannot write " + file.string()));
}

Picture decodePicture(const std::vector<std::uint8_t>& bytes) {
    startVips();
    VipsImage* image = vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr);
    if (!image) throw std::runtime_error(vipsFailure("cannot decode"));
    std::size_t size = 0;
    // libvips decodes lazily, so damage past the header may show only here, and `bytes` must stay
    // alive until this call returns.
    void* memory = vips_image_write_to_memory(image, &size);
    // The sizes must be read before the image is released. An orientation tag is not applied, so
    // they are those of the stored pixels.
    Picture picture{vips_image_get_width(image), vips_image_get_height(image), vips_image_get_bands(image), {}};
    g_object_unref(image);
    if (!memory) throw std::runtime_error(vipsFailure("cannot decode"));
    const auto* data = static_cast<const std::uint8_t*>(memory);
    picture.pixels.assign(data, data + size);
    g_free(memory);
    return picture;
}

// Each frame is written as pixels, bit depths and then its directory (IFD), and the directories
// form a linked list. `linkToPatch` is the position of the last link written, which stays 0 until
// a further frame fills it in; the final 0 ends the list. With no frames, only the 8-byte header
// remains.
std::string tiffBytes(const std::vector<TIFFFrame>& frames) {
    std::string tiff = "II";
    put16(tiff, 42);
    const std::size_t firstIFD = tiff.size();
    put32(tiff, 0);  // patched below
    std::size_t linkToPatch = firstIFD;
    for (const TIFFFrame& frame : frames) {
        const std::size_t pixels = tiff.size();
        const std::uint32_t length = static_cast<std::uint32_t>(frame.width * frame.height * 3);
        for (int i = 0; i < frame.width * frame.height; ++i) {
            tiff += static_cast<char>(frame.colour.r);
            tiff += static_cast<char>(frame.colour.g);
            tiff += static_cast<char>(frame.colour.b);
        }
        const std::size_t bits = tiff.size();  // BitsPerSample: three shorts
        for (int band = 0; band < 3; ++band) put16(tiff, 8);
        // A directory must start at an even offset: for a first frame of 1 × 1, 8 + 3 + 6 = 17, so
        // one byte is added and it starts at 18.
        if (tiff.size() % 2) tiff += '\0';

        const std::size_t ifd = tiff.size();
        const auto link = static_cast<std::uint32_t>(ifd);
        for (int i = 0; i < 4; ++i) tiff[linkToPatch + i] = static_cast<char>((link >> (8 * i)) & 0xFF);
        // A claimed side changes only what the directory says. The pixels and the strip's byte
        // count keep the real size, so a tiny file can announce a huge picture.
        const std::uint32_t width = frame.claimedSide ? frame.claimedSide : frame.width;
        const std::uint32_t height = frame.claimedSide ? frame.claimedSide : frame.height;
        struct Tag {
            std::uint16_t id, type;
            std::uint32_t count, value;
        };
        // The entries must stay in ascending order of id, as TIFF requires. Rows per strip equals
        // the height, so a single strip holds the frame. Three bit depths don't fit into an
        // entry's four value bytes, so that entry holds their offset instead.
        const Tag tags[] = {
            {256, 4, 1, width},  {257, 4, 1, height}, {258, 3, 3, static_cast<std::uint32_t>(bits)},
            {259, 3, 1, 1},      {262, 3, 1, 2},      {273, 4, 1, static_cast<std::uint32_t>(pixels)},
            {277, 3, 1, 3},      {278, 4, 1, height}, {279, 4, 1, length},
            {284, 3, 1, 1},
        };
        put16(tiff, static_cast<std::uint16_t>(std::size(tags)));
        for (const Tag& tag : tags) {
            put16(tiff, tag.id);
            put16(tiff, tag.type);
            put32(tiff, tag.count);
            // A single short sits in the first two of the four value bytes, the rest being zero.
            if (tag.type == 3 && tag.count == 1) {
                put16(tiff, static_cast<std::uint16_t>(tag.value));
                put16(tiff, 0);
            } else {
                put32(tiff, tag.value);
            }
        }
        linkToPatch = tiff.size();
        put32(tiff, 0);
    }
    return tiff;
}

void writeZip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot create " + file.string());
    for (const auto& [name, content] : entries) {
        // libzip reads the buffer when the archive is closed: it must outlive zip_close.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // libzip takes over a source only when adding it succeeds; after a failure it is still
            // ours to free.
            if (source) zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + name);
        }
    }
    // The file is written here, so errors such as a full disk appear only now. A failed close
    // leaves the archive open, and it must be discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + file.string());
    }
}

// The body goes in unescaped and must be well-formed XML; `w` is the one namespace prefix declared
// for it. The relationships part is what leads a reader to word/document.xml, so both must name
// the same path.
void writeDocx(const std::filesystem::path& file, std::string_view bodyXML) {
    writeZip(file, {
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Default Extension="xml" ContentType="application/xml"/>)"
         R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
         R"(</Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
         R"(</Relationships>)"},
        {"word/document.xml",
         std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                     R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)") +
             std::string(bodyXML) + "</w:body></w:document>"},
    });
}

void writeOdt(const std::filesystem::path& file, std::string_view textXML) {
    // The zip writer keeps the order of this list, which puts `mimetype` first, as OpenDocument
    // asks. The text may use the prefixes `office`, `text` and `dc`.
    writeZip(file, {
        {"mimetype", "application/vnd.oasis.opendocument.text"},
        {"content.xml",
         std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)"
                     R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
                     R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
                     R"(xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.2">)"
                     R"(<office:body><office:text>)") +
             std::string(textXML) + "</office:text></office:body></office:document-content>"},
    });
}

void writeScript(const std::filesystem::path& file, std::string_view body) {
    writeBytes(file, "#!/bin/sh\n" + std::string(body) + "\n");
    // Only the owner may run it. The file is already closed by now, which matters because Linux
    // refuses to execute a file that is still open for writing.
    if (::chmod(file.c_str(), 0700) != 0) throw std::runtime_error("cannot chmod " + file.string());
}

}  // namespace zelt::test
