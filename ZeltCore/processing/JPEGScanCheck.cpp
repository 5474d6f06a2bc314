#include "ZeltCore/processing/JPEGScanCheck.hpp"

#include "ZeltCore/util/AtomicFile.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including their headers
#include <string_view>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace zelt {

namespace {

constexpr int endMarker = 0xD9;  // EOI

// libjpeg reports an error through error_exit, which must not return: it jumps back to the
// setjmp of the step under way, as the first warning of the scan data does. Between the two lie
// only libjpeg's own C frames and the handlers below, which hold no object with a destructor.
struct ScanCheck {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf stopped{};
    std::string_view bytes;
    bool headerRead = false;
    char words[JMSG_LENGTH_MAX] = {};
};

ScanCheck& scanCheckOf(j_common_ptr info) { return *static_cast<ScanCheck*>(info->client_data); }

[[noreturn]] void stopOnError(j_common_ptr info) {
    ScanCheck& check = scanCheckOf(info);
    info->err->format_message(info, check.words);
    std::longjmp(check.stopped, 1);
}

// Whether the warning is of zero bytes of padding before the end marker. libjpeg warns of them
// as it warns of the rest of the scan data that a decoder thrown out of step by damage left
// unread, and those bytes are not all zero. It warns once it has found the marker: the bytes it
// skipped end where its source last stopped, at the marker's first 0xFF.
bool paddingBeforeTheEnd(const ScanCheck& check) {
    const jpeg_error_mgr& errors = check.errors;
    if (errors.msg_code != JWRN_EXTRANEOUS_DATA || errors.msg_parm.i[1] != endMarker) return false;
    const auto* first = reinterpret_cast<const JOCTET*>(check.bytes.data());
    const JOCTET* end = check.info.src->next_input_byte;
    const auto skipped = static_cast<std::size_t>(errors.msg_parm.i[0]);
    if (end < first || static_cast<std::size_t>(end - first) < skipped) return false;
    return std::all_of(end - skipped, end, [](JOCTET byte) { return byte == 0; });
}

// Counts a warning as libjpeg's own handler does; one raised after the header, padding before
// the end marker aside, stops the check with its words.
void noteWarning(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace messages
    ++info->err->num_warnings;
    ScanCheck& check = scanCheckOf(info);
    if (!check.headerRead || paddingBeforeTheEnd(check)) return;
    info->err->format_message(info, check.words);
    std::longjmp(check.stopped, 1);
}

// Decodes every row into `row` (resized to a row of an eighth of the picture): false when a
// warning or an error stopped it, its words then in `check`.
bool decodesWhole(ScanCheck& check, std::vector<JSAMPLE>& row) {
    if (setjmp(check.stopped)) return false;
    jpeg_decompress_struct& info = check.info;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(check.bytes.data()),
                 static_cast<unsigned long>(check.bytes.size()));
    jpeg_read_header(&info, TRUE);
    check.headerRead = true;
    // Every bit of the scan data is still decoded; only each block's mean is worked out of it.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    if (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_GRAYSCALE)
        info.out_color_space = JCS_GRAYSCALE;
    jpeg_calc_output_dimensions(&info);
    row.resize(static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components));
    jpeg_start_decompress(&info);
    JSAMPROW rows[1] = {row.data()};
    while (info.output_scanline < info.output_height) {
        if (jpeg_read_scanlines(&info, rows, 1) != 1) return false;  // a memory source never suspends
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

std::optional<std::string> JPEGScanCheck::damage(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = readFile(file);
    if (!bytes) return "the file could not be read again";
    ScanCheck check;
    check.bytes = *bytes;
    check.info.err = jpeg_std_error(&check.errors);
    check.errors.error_exit = stopOnError;
    check.errors.emit_message = noteWarning;
    check.info.client_data = &check;
    std::vector<JSAMPLE> row;
    const bool whole = decodesWhole(check, row);
    jpeg_destroy_decompress(&check.info);
    if (whole) return std::nullopt;
    return std::string(check.words);
}

}  // namespace zelt
