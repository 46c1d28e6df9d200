#include "platform/image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <png.h>

namespace velmora {

namespace {

struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void on_jpeg_error(j_common_ptr info)
{
    auto* failure = reinterpret_cast<JpegFailure*>(info->err);
    (*info->err->format_message)(info, failure->message);
    std::longjmp(failure->jump, 1);
}

void ignore_jpeg_message(j_common_ptr, int) { }

// Only trivially destructible objects live between setjmp and a longjmp out of the library.
bool encode_jpeg_raw(RgbImage const& image, int quality, unsigned char** out, unsigned long* size, char* message)
{
    jpeg_compress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = on_jpeg_error;
    failure.manager.emit_message = ignore_jpeg_message;
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&info);
        std::memcpy(message, failure.message, JMSG_LENGTH_MAX);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = image.width;
    info.image_height = image.height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::size_t const stride = std::size_t(image.width) * 3;
    while (info.next_scanline < info.image_height) {
        // libjpeg's row pointer is not const, though it only reads the row.
        auto* row = const_cast<JSAMPLE*>(image.pixels.data() + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

Result<std::vector<std::uint8_t>> encode_jpeg(RgbImage const& image, int quality)
{
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    bool const ok = encode_jpeg_raw(image, quality, &buffer, &size, message);
    std::vector<std::uint8_t> bytes;
    if (ok)
        bytes.assign(buffer, buffer + size);
    std::free(buffer);
    if (!ok)
        return make_error(std::string("JPEG: ") + message);
    return bytes;
}

Result<std::vector<std::uint8_t>> encode_png(RgbImage const& image)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) {
        std::string text = std::string("PNG: ") + png.message;
        png_image_free(&png);
        return make_error(std::move(text));
    }
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
        std::string text = std::string("PNG: ") + png.message;
        png_image_free(&png);
        return make_error(std::move(text));
    }
    png_image_free(&png);
    bytes.resize(size);
    return bytes;
}

} // namespace velmora
