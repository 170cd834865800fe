// JPEG: baseline JFIF through libjpeg-turbo.

#include "media/image/ImageEncoder.h"

#include "media/MediaError.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <memory>
#include <string>

#include <jpeglib.h>

namespace strovane {
namespace {

// Quality 90 with full-resolution colour keeps natural video frames well
// above 38 dB PSNR; halving the chroma costs 2 to 4 dB on saturated edges.
constexpr int Quality = 90;

// libjpeg reports errors by longjmp: everything it touches lives in this
// struct, owned by the caller, so nothing with a destructor is skipped.
struct JpegJob {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

void onError(j_common_ptr cinfo) {
    auto* job = reinterpret_cast<JpegJob*>(cinfo->client_data);
    (*cinfo->err->format_message)(cinfo, job->message);
    std::longjmp(job->jump, 1);
}

void onMessage(j_common_ptr, int) {}

bool encodeRows(const FrameView& frame, JpegJob* job) {
    job->cinfo.err = jpeg_std_error(&job->errors);
    job->errors.error_exit = onError;
    job->errors.emit_message = onMessage;
    if (setjmp(job->jump)) {
        jpeg_destroy_compress(&job->cinfo);
        return false;
    }
    jpeg_create_compress(&job->cinfo);
    job->cinfo.client_data = job;
    jpeg_mem_dest(&job->cinfo, &job->buffer, &job->size);
    job->cinfo.image_width = static_cast<JDIMENSION>(frame.width());
    job->cinfo.image_height = static_cast<JDIMENSION>(frame.height());
    job->cinfo.input_components = 3;
    job->cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&job->cinfo);
    jpeg_set_quality(&job->cinfo, Quality, TRUE);
    for (int c = 0; c < 3; ++c) {
        job->cinfo.comp_info[c].h_samp_factor = 1;
        job->cinfo.comp_info[c].v_samp_factor = 1;
    }
    // Optimal Huffman tables would save 8% of the bytes but need the whole
    // picture's coefficients kept for a second pass: a third of the
    // encoding time, and 12 MB more per 1080p frame in flight.
    job->cinfo.optimize_coding = FALSE;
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
    EncodedPicture encode(const FrameView& frame) const override {
        if (frame.width() > JPEG_MAX_DIMENSION || frame.height() > JPEG_MAX_DIMENSION)
            throw MediaError({}, "the picture is too large for JPEG (at most 65500 pixels a side)");
        auto job = std::make_unique<JpegJob>();
        const bool done = encodeRows(frame, job.get());
        const std::unique_ptr<unsigned char, decltype(&std::free)> buffer(job->buffer, &std::free);
        if (!done)
            throw MediaError({}, std::string("JPEG encoder: ") + job->message);
        return EncodedPicture(buffer.get(), buffer.get() + job->size);
    }
};

} // namespace

const ImageEncoder& jpegEncoder() {
    static const JpegEncoder encoder;
    return encoder;
}

} // namespace strovane
