#include "platform/image.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "platform/base64.h"

namespace velmora {
namespace {

RgbImage filled(std::uint32_t width, std::uint32_t height, auto colour_at)
{
    RgbImage image { width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3) };
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            auto const [r, g, b] = colour_at(x, y);
            std::uint8_t* p = image.pixels.data() + (std::size_t(y) * width + x) * 3;
            p[0] = r, p[1] = g, p[2] = b;
        }
    }
    return image;
}

struct Rgb {
    std::uint8_t r, g, b;
};

TEST(Base64, StandardAlphabetWithPadding)
{
    struct Case {
        std::string in, out;
    };
    for (Case const& c : { Case { "", "" }, Case { "f", "Zg==" }, Case { "fo", "Zm8=" }, Case { "foo", "Zm9v" },
             Case { "foob", "Zm9vYg==" }, Case { "\xfb\xff\xbf", "+/+/" } }) {
        EXPECT_EQ(base64_encode(c.in.data(), c.in.size()), c.out);
        EXPECT_EQ(base64_json_string(c.in.data(), c.in.size()), "\"" + c.out + "\"");
    }
}

TEST(Base64, LongInputsHavePaddingOnlyAtTheEnd)
{
    std::string const bytes((3u << 20) * 2 + 1, '\x01');
    std::string const text = base64_encode(bytes.data(), bytes.size());
    ASSERT_EQ(text.size(), base64_length(bytes.size()));
    EXPECT_EQ(text.find('='), text.size() - 2);
    EXPECT_EQ(text.substr(0, 8), "AQEBAQEB");
}

TEST(Base64JsonBuilder, PiecesOfAnySizeGiveTheOneShotForm)
{
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.push_back(char(i * 37));
    std::string const whole = base64_json_string(bytes.data(), bytes.size());
    for (std::size_t const piece : { 1, 2, 3, 4, 5, 7, 999, 1000 }) {
        SCOPED_TRACE(piece);
        Base64JsonBuilder builder;
        builder.reserve_for(bytes.size());
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            builder.add(std::string_view(bytes).substr(at, piece));
        EXPECT_EQ(std::move(builder).finish(), whole);
    }
    EXPECT_EQ(Base64JsonBuilder().finish(), "\"\"");
}

TEST(ScaleTriangle, KeepsUniformAreasAndWhereColoursWere)
{
    // Left half red, right half blue, 2561 x 1441 down to 1919 x 1080.
    RgbImage const source = filled(2561, 1441, [](std::uint32_t x, std::uint32_t) {
        return x < 1280 ? Rgb { 255, 0, 0 } : Rgb { 0, 0, 255 };
    });
    RgbImage const scaled = scale_triangle(source, 1919, 1080);
    ASSERT_EQ(scaled.width, 1919u);
    ASSERT_EQ(scaled.height, 1080u);
    ASSERT_EQ(scaled.pixels.size(), 1919u * 1080u * 3u);
    auto const expect_colour = [&](std::uint32_t x, std::uint32_t y, Rgb want) {
        std::uint8_t const* p = scaled.at(x, y);
        EXPECT_EQ(p[0], want.r) << x << "," << y;
        EXPECT_EQ(p[1], want.g) << x << "," << y;
        EXPECT_EQ(p[2], want.b) << x << "," << y;
    };
    expect_colour(0, 0, { 255, 0, 0 });
    expect_colour(900, 1079, { 255, 0, 0 });
    expect_colour(1000, 500, { 0, 0, 255 });
    expect_colour(1918, 1079, { 0, 0, 255 });
    // At the edge the two blend.
    std::uint8_t const* edge = scaled.at(959, 540);
    EXPECT_GT(edge[0], 0);
    EXPECT_GT(edge[2], 0);
}

TEST(ScaleTriangle, AOnePixelLineSurvivesAHalving)
{
    RgbImage const source = filled(8, 4, [](std::uint32_t x, std::uint32_t) {
        return x == 3 ? Rgb { 255, 255, 255 } : Rgb { 0, 0, 0 };
    });
    RgbImage const scaled = scale_triangle(source, 4, 2);
    EXPECT_GT(scaled.at(1, 0)[0], 40);
}

TEST(ImageEncoders, JpegDecodesToTheSameSizeAndPngCarriesItsSignature)
{
    RgbImage const image = filled(64, 32, [](std::uint32_t x, std::uint32_t) {
        return x < 32 ? Rgb { 250, 10, 10 } : Rgb { 10, 10, 250 };
    });
    auto jpeg = encode_jpeg(image, 75);
    ASSERT_TRUE(jpeg.ok()) << jpeg.error().text;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.value().data(), jpeg.value().size());
    ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
    EXPECT_EQ(info.image_width, 64u);
    EXPECT_EQ(info.image_height, 32u);
    EXPECT_EQ(info.num_components, 3);
    jpeg_destroy_decompress(&info);

    auto png = encode_png(image);
    ASSERT_TRUE(png.ok()) << png.error().text;
    ASSERT_GT(png.value().size(), 8u);
    EXPECT_EQ(std::string(png.value().begin(), png.value().begin() + 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST(ImageEncoders, AJpegTheEncoderRefusesIsAnErrorTextNotACrash)
{
    // Wider than JPEG's 65,500 pixel limit.
    RgbImage const image { 70000, 1, std::vector<std::uint8_t>(70000 * 3, 0) };
    auto jpeg = encode_jpeg(image, 75);
    ASSERT_FALSE(jpeg.ok());
    EXPECT_EQ(jpeg.error().text.rfind("JPEG: ", 0), 0u) << jpeg.error().text;
    auto png = encode_png(image);
    EXPECT_TRUE(png.ok()) << png.error().text;
}

} // namespace
} // namespace velmora
