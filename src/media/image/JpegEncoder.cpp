// JPEG: baseline JFIF through libjpeg-turbo.

#include "media/image/ImageEncoder.h"

#include "media/MediaError.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <memory>
#include <string>

#include <jpeglib.h>

#include <jerror.h>

namespace strovane {
namespace {

// Quality 90 with full-resolution colour keeps natural video frames well
// above 38 dB PSNR; halving the chroma (when asked) costs 2 to 4 dB on
// saturated edges.
constexpr int Quality = 90;

// libjpeg reports errors by longjmp: everything it touches lives in this
// struct, owned by the caller, so nothing with a destructor is skipped. The
// output buffer is ours too, so each block has one owner whatever step fails.
struct JpegJob {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    jpeg_destination_mgr destination;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    EncodedPicture bytes;
};

JpegJob& jobOf(j_common_ptr cinfo) {
    return *static_cast<JpegJob*>(cinfo->client_data);
}

void onError(j_common_ptr cinfo) {
    JpegJob& job = jobOf(cinfo);
    (*cinfo->err->format_message)(cinfo, job.message);
    std::longjmp(job.jump, 1);
}

void onMessage(j_common_ptr, int) {}

void startOutput(j_compress_ptr cinfo) {
    JpegJob& job = jobOf(reinterpret_cast<j_common_ptr>(cinfo));
    job.destination.next_output_byte = job.bytes.data();
    job.destination.free_in_buffer = job.bytes.size();
}

boolean growOutput(j_compress_ptr cinfo) {
    JpegJob& job = jobOf(reinterpret_cast<j_common_ptr>(cinfo));
    const std::size_t used = job.bytes.size();
    bool grown = true;
    try {
        job.bytes.resize(2 * used);
    } catch (...) {
        grown = false;
    }
    if (!grown) // outside the handler: the jump leaves no exception behind
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    job.destination.next_output_byte = job.bytes.data() + used;
    job.destination.free_in_buffer = job.bytes.size() - used;
    return TRUE;
}

void endOutput(j_compress_ptr cinfo) {
    JpegJob& job = jobOf(reinterpret_cast<j_common_ptr>(cinfo));
    job.bytes.resize(job.bytes.size() - job.destination.free_in_buffer);
}

bool encodeRows(const FrameView& frame, ChromaSampling chroma, JpegJob* job) {
    job->cinfo.err = jpeg_std_error(&job->errors);
    job->errors.error_exit = onError;
    job->errors.emit_message = onMessage;
    // Before jpeg_create_compress, which keeps it: its own allocations may fail.
    job->cinfo.client_data = job;
    if (setjmp(job->jump)) {
        jpeg_destroy_compress(&job->cinfo);
        return false;
    }
    jpeg_create_compress(&job->cinfo);
    job->destination.init_destination = startOutput;
    job->destination.empty_output_buffer = growOutput;
    job->destination.term_destination = endOutput;
    job->cinfo.dest = &job->destination;
    job->cinfo.image_width = static_cast<JDIMENSION>(frame.width());
    job->cinfo.image_height = static_cast<JDIMENSION>(frame.height());
    job->cinfo.input_components = 3;
    job->cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&job->cinfo);
    jpeg_set_quality(&job->cinfo, Quality, TRUE);
    // Sampling factors are relative: luma at 2x2 against chroma at 1x1
    // keeps one chroma sample per 2x2 pixels.
    const int lumaFactor = chroma == ChromaSampling::Half ? 2 : 1;
    for (int c = 0; c < 3; ++c) {
        job->cinfo.comp_info[c].h_samp_factor = c == 0 ? lumaFactor : 1;
        job->cinfo.comp_info[c].v_samp_factor = c == 0 ? lumaFactor : 1;
    }
    // Optimal Huffman tables would save 8% of the bytes but need the whole
    // picture's coefficients kept for a second pass: a third of the
    // encoding time, and 12 MB more per 1080p frame in flight.
    job->cinfo.optimize_coding = FALSE;
    // The fast integer transform: a tenth less encoding time on a 1080p video
    // frame for 0.1 dB (45.6 dB against 45.7 dB; the ffmpeg tool's best usual
    // setting gives 34.7 dB).
    job->cinfo.dct_method = JDCT_IFAST;
    job->cinfo.density_unit = 1; // dots per inch
    job->cinfo.X_density = 96;
    job->cinfo.Y_density = 96;
    jpeg_start_compress(&job->cinfo, TRUE);
    while (job->cinfo.next_scanline < job->cinfo.image_height) {
        // libjpeg only reads the rows.
        JSAMPROW row = const_cast<JSAMPROW>(frame.row(static_cast<int>(job->cinfo.next_scanline)));
        jpeg_write_scanlines(&job->cinfo, &row, 1);
    }
    jpeg_finish_compress(&job->cinfo);
    jpeg_destroy_compress(&job->cinfo);
    return true;
}

class JpegEncoder final : public ImageEncoder {
public:
    EncodedPicture encode(const FrameView& frame) const override { return encode(frame, EncodeSettings{}); }

    EncodedPicture encode(const FrameView& frame, const EncodeSettings& settings) const override {
        if (frame.width() > JPEG_MAX_DIMENSION || frame.height() > JPEG_MAX_DIMENSION)
            throw MediaError({}, "the picture is too large for JPEG (at most 65500 pixels a side)");
        auto job = std::make_unique<JpegJob>();
        // About what a natural frame at this quality takes; grown when short.
        job->bytes.resize(std::max<std::size_t>(16384, static_cast<std::size_t>(frame.width()) *
                                                           static_cast<std::size_t>(frame.height()) / 4));
        if (!encodeRows(frame, settings.jpegChroma, job.get()))
            throw MediaError({}, std::string("JPEG encoder: ") + job->message);
        return std::move(job->bytes);
    }
};

} // namespace

const ImageEncoder& jpegEncoder() {
    static const JpegEncoder encoder;
    return encoder;
}

} // namespace strovane
