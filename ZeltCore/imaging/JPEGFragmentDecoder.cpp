#include "ZeltCore/imaging/JPEGFragmentDecoder.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including their headers

#include <jpeglib.h>
#include <jerror.h>

namespace zelt {

namespace {

// Rows decoded before they are converted: few calls into libjpeg, and a strip that stays in
// the cache until it is converted (the whole picture is never held in bytes).
constexpr std::size_t stripRows = 16;

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back to
// the setjmp of the step under way. Between the two lie only libjpeg's own C frames, so no
// destructor is skipped; the steps below hold no object that has one.
struct Session {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf failed{};
};

[[noreturn]] void leave(j_common_ptr info) { std::longjmp(static_cast<Session*>(info->client_data)->failed, 1); }

// Damaged files are expected input; libjpeg's warnings are not for the terminal. They are
// counted, as libjpeg's own handler counts them: each is damage that the decoder went around.
void count(j_common_ptr info, int level) {
    if (level < 0) ++info->err->num_warnings;
}

// The session's error handling; destroying it also after a failed start does nothing.
struct SessionScope {
    Session& session;
    explicit SessionScope(Session& opened) : session(opened) {
        session.info.err = jpeg_std_error(&session.errors);
        session.errors.error_exit = leave;
        session.errors.emit_message = count;
        session.info.client_data = &session;
    }
    ~SessionScope() { jpeg_destroy_decompress(&session.info); }
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;
};

using Outcome = JPEGFragmentDecoder::Outcome;

enum class Header { grey, otherKind, unsupported, damaged };

// Whether a marker libjpeg does not know belongs to a coding process it lacks: the
// hierarchical process's (DHP, EXP) and the JPEG extensions' (JPG0 to JPG13, among them
// JPEG-LS's frame and parameter markers, F7 and F8). Any other unknown marker stands where
// damage put it.
bool ofAnotherProcess(int marker) { return marker == 0xDE || marker == 0xDF || (marker >= 0xF0 && marker <= 0xFD); }

// What libjpeg's last fatal error says of the picture: a kind it does not decode, or anything
// else, which is damage (a header cut short, a marker of a bogus length, ...).
Header whatFailed(const Session& session) {
    switch (session.errors.msg_code) {
    case JERR_SOF_UNSUPPORTED:
    case JERR_BAD_PRECISION:
    case JERR_ARITH_NOTIMPL:
    case JERR_CCIR601_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_FRACT_SAMPLE_NOTIMPL:
    case JERR_EMPTY_IMAGE:  // a height given after the scan (DNL), which libjpeg does not read
    case JERR_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
    case JERR_COMPONENT_COUNT:
        return Header::unsupported;
    case JERR_UNKNOWN_MARKER:
        return ofAnotherProcess(session.errors.msg_parm.i[0]) ? Header::unsupported : Header::damaged;
    default:
        return Header::damaged;
    }
}

// Starts the session and reads the header: grey for a grey 8-bit picture of the frame's size.
Header readHeader(Session& session, std::string_view bytes, JDIMENSION columns, JDIMENSION rows) {
    if (setjmp(session.failed)) return whatFailed(session);
    jpeg_create_decompress(&session.info);
    jpeg_mem_src(&session.info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&session.info, TRUE) != JPEG_HEADER_OK) return Header::damaged;
    const jpeg_decompress_struct& info = session.info;
    if (info.image_width != columns || info.image_height != rows) return Header::unsupported;
    return info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE && info.data_precision == 8
               ? Header::grey
               : Header::otherKind;
}

Outcome outcomeOf(Header header) {
    return header == Header::unsupported ? Outcome::unsupported
           : header == Header::damaged   ? Outcome::damaged
                                         : Outcome::otherKind;
}

// Decodes every row into `strip`, a strip at a time, and converts each strip into `out`: decoded
// when nothing failed and nothing was gone round (a fragment cut short ends in a warning, and
// libjpeg then makes up its missing rows).
Outcome readRows(Session& session, unsigned char* strip, samples::Affine affine, float* out,
                 samples::Extremes& extremes) {
    if (setjmp(session.failed)) return outcomeOf(whatFailed(session));
    jpeg_decompress_struct& info = session.info;
    jpeg_start_decompress(&info);
    if (info.output_components != 1) return Outcome::unsupported;
    const std::size_t width = info.output_width;
    JSAMPROW rows[stripRows];
    for (std::size_t i = 0; i < stripRows; ++i) rows[i] = strip + i * width;
    while (info.output_scanline < info.output_height) {
        const std::size_t top = info.output_scanline;
        std::size_t count = 0;
        while (count < stripRows && info.output_scanline < info.output_height) {
            const JDIMENSION read = jpeg_read_scanlines(&info, rows + count, static_cast<JDIMENSION>(stripRows - count));
            if (read == 0) return Outcome::damaged;  // only a suspending source gives none, and this one never does
            count += read;
        }
        const samples::Extremes part = samples::fromBytes(strip, count * width, 257, affine, out + top * width);
        extremes = top == 0 ? part
                            : samples::Extremes{std::min(extremes.minimum, part.minimum),
                                                std::max(extremes.maximum, part.maximum)};
    }
    return session.errors.num_warnings == 0 ? Outcome::decoded : Outcome::damaged;
}

// Decodes every row into `strip` (stripRows rows of the picture's samples), to the end of the
// data: decoded when nothing failed and nothing was gone around.
Outcome readAllRows(Session& session, unsigned char* strip) {
    if (setjmp(session.failed)) return outcomeOf(whatFailed(session));
    jpeg_decompress_struct& info = session.info;
    jpeg_start_decompress(&info);
    if (info.output_components > info.num_components) return Outcome::unsupported;
    const std::size_t rowBytes =
        static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components);
    JSAMPROW rows[stripRows];
    for (std::size_t i = 0; i < stripRows; ++i) rows[i] = strip + i * rowBytes;
    while (info.output_scanline < info.output_height) {
        if (jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(stripRows)) == 0) return Outcome::damaged;
    }
    jpeg_finish_decompress(&info);
    return session.errors.num_warnings == 0 ? Outcome::decoded : Outcome::damaged;
}

}  // namespace

JPEGFragmentDecoder::Outcome JPEGFragmentDecoder::decode(std::string_view bytes, std::int64_t columns,
                                                         std::int64_t rows, samples::Affine affine,
                                                         std::vector<float, SampleAllocator<float>>& values,
                                                         samples::Extremes& extremes) {
    if (!bytes.starts_with("\xFF\xD8\xFF")) return Outcome::otherKind;
    if (columns <= 0 || rows <= 0 || columns > JPEG_MAX_DIMENSION || rows > JPEG_MAX_DIMENSION) {
        return Outcome::unsupported;
    }
    Session session;
    const SessionScope scope(session);
    const Header header = readHeader(session, bytes, static_cast<JDIMENSION>(columns), static_cast<JDIMENSION>(rows));
    if (header != Header::grey) return outcomeOf(header);
    // Only now, with the size confirmed by the header, is the frame's memory taken.
    values.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    std::vector<unsigned char> strip(stripRows * static_cast<std::size_t>(columns));
    return readRows(session, strip.data(), affine, values.data(), extremes);
}

JPEGFragmentDecoder::Outcome JPEGFragmentDecoder::check(std::string_view bytes, std::int64_t columns,
                                                        std::int64_t rows) {
    if (!bytes.starts_with("\xFF\xD8\xFF")) return Outcome::otherKind;
    if (columns <= 0 || rows <= 0 || columns > JPEG_MAX_DIMENSION || rows > JPEG_MAX_DIMENSION) {
        return Outcome::unsupported;
    }
    Session session;
    const SessionScope scope(session);
    const Header header = readHeader(session, bytes, static_cast<JDIMENSION>(columns), static_cast<JDIMENSION>(rows));
    if (header == Header::unsupported || header == Header::damaged) return outcomeOf(header);
    std::vector<unsigned char> strip(stripRows * static_cast<std::size_t>(columns) *
                                     static_cast<std::size_t>(session.info.num_components));
    return readAllRows(session, strip.data());
}

}  // namespace zelt
