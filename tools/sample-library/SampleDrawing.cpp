/*
 * Turns the blocks of a page into PDF bytes, pictures and image files. One routine lays out the
 * blocks in A4 points, and both the text PDFs and the rendered pictures go through it, so all
 * forms of a document share the same layout. Scans put such a picture inside a PDF, and photos
 * place it on a drawn desk. PDF bytes pass through a last step that overwrites the time stamps and
 * identifiers, which would otherwise differ between runs.
 */
#include "tools/sample-library/SampleDrawing.hpp"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTransform>

#include <regex>
#include <cctype>
#include <stdexcept>

#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/DocumentFixtures.hpp"

namespace zelt::sample {

namespace {

using Kind = Block::Kind;

constexpr double pageWidth = 595;   // A4 in points
constexpr double pageHeight = 842;
constexpr double margin = 48;

// Passes the byte length explicitly and decodes as UTF-8, which the accented Slovak text needs.
QString q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QFont font(double points, bool bold = false) {
    QFont f("DejaVu Sans");
    f.setPointSizeF(points);
    f.setBold(bold);
    // Without hinting, glyph shapes are not fitted to the pixel grid, so text keeps its
    // proportions at different resolutions.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Draws the blocks in a page of points; `scale` maps points to the device.
void drawBlocks(QPainter& painter, const std::vector<Block>& blocks) {
    // The running top edge, shared by all blocks: each one draws at y and then moves it down.
    // Nothing here starts a new page, so the blocks of one page must fit into its 842 points.
    double y = margin;
    const double width = pageWidth - 2 * margin;
    auto paragraph = [&](const std::string& line, const QFont& f, int flags = Qt::AlignLeft) {
        painter.setFont(f);
        // Measures the wrapped text in a box 1000 points high, then draws it in a box of the
        // measured height. Both calls need the same font and flags, or the text could be cut off
        // or overlap what follows.
        const QRectF box = painter.boundingRect(QRectF(margin, y, width, 1000), flags | Qt::TextWordWrap, q(line));
        painter.drawText(QRectF(margin, y, width, box.height()), flags | Qt::TextWordWrap, q(line));
        y += box.height() + 2;
    };
    for (const Block& block : blocks) {
        painter.setPen(Qt::black);
        switch (block.kind) {
        case Kind::letterhead:
            for (std::size_t i = 0; i < block.lines.size(); ++i) {
                painter.setPen(i == 0 ? QColor(20, 60, 110) : QColor(90, 90, 90));
                paragraph(block.lines[i], i == 0 ? font(13, true) : font(8.5));
            }
            painter.setPen(QPen(QColor(20, 60, 110), 1.2));
            painter.drawLine(QPointF(margin, y + 3), QPointF(pageWidth - margin, y + 3));
            y += 14;
            break;
        case Kind::heading:
            y += 4;
            // Prints the first line only, and the block must have one.
            paragraph(block.lines.front(), font(11.5, true), Qt::AlignHCenter);
            y += 4;
            break;
        case Kind::text:
            // A space stands in for an empty line, so that it still takes up the height of a line.
            for (const std::string& line : block.lines) paragraph(line.empty() ? " " : line, font(9.5));
            y += 6;
            break;
        case Kind::table: {
            // The header row sets the column count. Every later row needs at least that many
            // cells, because they are read by index without a check.
            const std::size_t columns = block.rows.front().size();
            std::vector<double> widths(columns, (width * 0.6) / static_cast<double>(columns - 1));
            widths[0] = width * 0.4;
            // From five columns on, the last is a narrow flag column. Of the 499 points between
            // the margins, the first column takes 199.6 and the flag 24, which leaves 91.8 for
            // each of the three middle columns of a five-column table.
            if (columns >= 5) {
                widths.back() = 24;
                const double rest = (width * 0.6 - 24) / static_cast<double>(columns - 2);
                for (std::size_t c = 1; c + 1 < columns; ++c) widths[c] = rest;
            }
            constexpr double rowHeight = 14;
            for (std::size_t r = 0; r < block.rows.size(); ++r) {
                if (r == 0) painter.fillRect(QRectF(margin, y, width, rowHeight), QColor(225, 230, 238));
                painter.setFont(font(8.5, r == 0));
                double x = margin;
                for (std::size_t c = 0; c < columns; ++c) {
                    const bool flagged = c + 1 == columns && columns >= 5 && !block.rows[r][c].empty() && r > 0;
                    // A filled flag cell also makes the value in the second column bold, so an
                    // out-of-range result stands out twice. Rows with an empty flag stay plain.
                    painter.setFont(font(8.5, r == 0 || flagged || (c == 1 && !block.rows[r].back().empty() && r > 0)));
                    painter.drawText(QRectF(x + 3, y, widths[c] - 6, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                                     q(block.rows[r][c]));
                    x += widths[c];
                }
                painter.setPen(QPen(QColor(200, 200, 200), 0.5));
                painter.drawLine(QPointF(margin, y + rowHeight), QPointF(pageWidth - margin, y + rowHeight));
                painter.setPen(Qt::black);
                y += rowHeight;
            }
            y += 10;
            break;
        }
        case Kind::signature: {
            y += 24;
            for (const std::string& line : block.lines) paragraph(line, font(9.5), Qt::AlignRight);
            painter.setPen(QPen(QColor(40, 70, 160, 150), 1.5));
            // The stamp's centre is 60 points inside the right margin, with a radius of 28. The
            // caption box below starts at 88 and is 56 wide, so it spans the same width, and the
            // 64 points added to y clear the circle's lower edge at y + 58.
            painter.drawEllipse(QPointF(pageWidth - margin - 60, y + 30), 28, 28);
            painter.setFont(font(6));
            painter.drawText(QRectF(pageWidth - margin - 88, y + 24, 56, 12), Qt::AlignCenter, "PEČIATKA");
            y += 64;
            break;
        }
        }
    }
}

// The page as a picture at `dpi`.
QImage render(const Page& page, double dpi) {
    // A point is 1/72 inch. At 110 dpi the page becomes 909 by 1286 pixels, with fractions cut
    // off, while the painter's scale lets drawBlocks keep working in points.
    const double scale = dpi / 72.0;
    QImage image(static_cast<int>(pageWidth * scale), static_cast<int>(pageHeight * scale), QImage::Format_RGB32);
    image.fill(QColor(252, 251, 247));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    drawBlocks(painter, page.original);
    painter.end();
    return image;
}

// The writer stamps the time of writing and a random identifier; the sample library must
// come out the same on every run, so both are replaced by fixed text of the same length
// (the cross-reference offsets stay right).
std::string fixed(std::string bytes) {
    static const std::regex dates(R"(D:\d{14})");
    std::string out = std::regex_replace(bytes, dates, "D:20010101000000");
    static const std::regex ids(R"(/ID \[<([0-9a-fA-F]+)> <([0-9a-fA-F]+)>\])");
    std::smatch m;
    std::string result;
    auto begin = out.cbegin();
    // The iterators point into `out`, which stays unchanged during the loop. Text between matches
    // is copied as it is, and the rest is appended after the last match.
    while (std::regex_search(begin, out.cend(), m, ids)) {
        result.append(begin, m[0].first);
        std::string replaced = m[0].str();
        // Only digits after the first angle bracket, at index 5, become zero. The D of "/ID" is
        // itself a hex digit and would be overwritten without that limit.
        for (char& c : replaced)
            if (std::isxdigit(static_cast<unsigned char>(c)) && &c > &replaced[5]) c = '0';
        result += replaced;
        begin = m[0].second;
    }
    result.append(begin, out.cend());
    return result;
}

}  // namespace

std::string pdfBytes(const std::vector<Page>& pages, bool pictures, const std::string& title) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // Writer and painter live in an inner scope, so the PDF is complete, with its closing
        // tables, before the buffer is read.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // At 72 dots per inch one device unit is one point, so drawBlocks needs no scaling here.
        writer.setResolution(72);
        writer.setCreator("Zelt sample library");
        writer.setTitle(q(title));
        QPainter painter(&writer);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // The writer starts with its first page open, so a break comes only before later
            // pages.
            if (i > 0) writer.newPage();
            if (pictures) {
                // The page is flattened to grey pixels and stretched over the whole sheet, which
                // leaves no text to extract.
                QImage scan = render(pages[i], 110).convertToFormat(QImage::Format_Grayscale8);
                painter.drawImage(QRectF(0, 0, pageWidth, pageHeight), scan);
            } else {
                drawBlocks(painter, pages[i].original);
            }
        }
        painter.end();
    }
    const QByteArray data = buffer.data();
    return fixed(std::string(data.constData(), static_cast<std::size_t>(data.size())));
}

QImage photo(const Page& page) {
    const QImage paper = render(page, 96);
    QImage desk(paper.width() + 160, paper.height() + 160, QImage::Format_RGB32);
    desk.fill(QColor(128, 96, 66));
    QPainter painter(&desk);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Wood grain: thin darker stripes.
    for (int y = 0; y < desk.height(); y += 9) {
        painter.fillRect(QRect(0, y, desk.width(), 3), QColor(112, 82, 55));
    }
    // Moves the origin to the centre of the desk, so the paper turns about its own middle. The 80
    // pixels of desk on each side leave room for the corners, which the 1.8 degree turn shifts by
    // about 18 pixels.
    painter.translate(desk.width() / 2.0, desk.height() / 2.0);
    painter.rotate(-1.8);
    // The shadow is drawn before the paper and slightly offset, so only its right and lower edges
    // remain visible.
    painter.fillRect(QRectF(-paper.width() / 2.0 + 10, -paper.height() / 2.0 + 12, paper.width(), paper.height()),
                     QColor(60, 45, 30, 140));
    painter.drawImage(QPointF(-paper.width() / 2.0, -paper.height() / 2.0), paper);
    painter.end();
    return desk;
}

void writeSidewaysJPEG(const std::filesystem::path& file, const QImage& image) {
    const QImage stored = image.transformed(QTransform().rotate(-90)).convertToFormat(QImage::Format_RGB888);
    test::Picture picture{stored.width(), stored.height(), 3, {}};
    picture.pixels.reserve(static_cast<std::size_t>(stored.width()) * stored.height() * 3);
    for (int y = 0; y < stored.height(); ++y) {
        const uchar* line = stored.constScanLine(y);
        // Copies just the pixels of each row. Qt pads rows to a multiple of four bytes: a row 1282
        // pixels wide has 3846 bytes of colour but occupies 3848, and the two extra bytes would
        // shift every following row.
        picture.pixels.insert(picture.pixels.end(), line, line + stored.width() * 3);
    }
    // Orientation 6: the viewer turns the stored picture a quarter right.
    test::writePicture(file, picture, 6);
}

void writePNG(const std::filesystem::path& file, const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Encoding goes to memory first, so a failure throws before the target file is touched.
    if (!image.save(&buffer, "PNG")) throw std::runtime_error("could not encode " + file.string());
    writeFileAtomically(file, std::string(buffer.data().constData(), static_cast<std::size_t>(buffer.data().size())));
}

}  // namespace zelt::sample
