#include "platform/image.h"

#include <windows.h>

#include <objbase.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/windows/win_com.h"

namespace velmora {
namespace {

using win::ComPtr;

RgbImage halves(std::uint32_t width, std::uint32_t height)
{
    RgbImage image { width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3) };
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixels.data() + (std::size_t(y) * width + x) * 3;
            bool const left = x < width / 2;
            p[0] = left ? 250 : 10, p[1] = 10, p[2] = left ? 10 : 250;
        }
    }
    return image;
}

// The system's decoder reads the bytes back as RGB rows.
RgbImage decode(std::vector<std::uint8_t> const& bytes)
{
    win::ComScope com(COINIT_MULTITHREADED);
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    RgbImage image;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
            reinterpret_cast<void**>(factory.out())))
        || FAILED(factory->CreateStream(stream.out()))
        || FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size())))
        || FAILED(
            factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.out()))
        || FAILED(decoder->GetFrame(0, frame.out())) || FAILED(factory->CreateFormatConverter(converter.out()))
        || FAILED(converter->Initialize(
            frame.get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0, WICBitmapPaletteTypeCustom))
        || FAILED(converter->GetSize(&image.width, &image.height)))
        return {};
    std::vector<std::uint8_t> bgr(std::size_t(image.width) * image.height * 3);
    if (FAILED(converter->CopyPixels(nullptr, image.width * 3, UINT(bgr.size()), bgr.data())))
        return {};
    image.pixels.resize(bgr.size());
    for (std::size_t i = 0; i < bgr.size(); i += 3) {
        image.pixels[i] = bgr[i + 2];
        image.pixels[i + 1] = bgr[i + 1];
        image.pixels[i + 2] = bgr[i];
    }
    return image;
}

TEST(WindowsImage, PngKeepsEveryPixelAndJpegKeepsSizeAndColours)
{
    RgbImage const image = halves(64, 32);

    auto png = encode_png(image);
    ASSERT_TRUE(png.ok()) << png.error().text;
    EXPECT_EQ(std::string(png.value().begin(), png.value().begin() + 8), std::string("\x89PNG\r\n\x1a\n", 8));
    RgbImage const from_png = decode(png.value());
    EXPECT_EQ(from_png.width, 64u);
    EXPECT_EQ(from_png.height, 32u);
    EXPECT_EQ(from_png.pixels, image.pixels);

    auto jpeg = encode_jpeg(image, 75);
    ASSERT_TRUE(jpeg.ok()) << jpeg.error().text;
    EXPECT_EQ(jpeg.value()[0], 0xFF);
    EXPECT_EQ(jpeg.value()[1], 0xD8);
    RgbImage const from_jpeg = decode(jpeg.value());
    ASSERT_EQ(from_jpeg.width, 64u);
    ASSERT_EQ(from_jpeg.height, 32u);
    // Lossy, but far from the edge each half keeps its colour.
    for (auto const& [x, want] : { std::pair { 4u, image.at(4, 16) }, std::pair { 60u, image.at(60, 16) } }) {
        std::uint8_t const* got = from_jpeg.at(x, 16);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_LE(std::abs(int(got[channel]) - int(want[channel])), 24) << x << " channel " << channel;
    }
}

TEST(WindowsImage, AnImageTheEncoderRefusesIsAnErrorTextNotACrash)
{
    // Wider than JPEG's 65,500 pixel limit; PNG takes it.
    RgbImage const wide { 70000, 1, std::vector<std::uint8_t>(70000 * 3, 0) };
    auto jpeg = encode_jpeg(wide, 75);
    ASSERT_FALSE(jpeg.ok());
    EXPECT_EQ(jpeg.error().text.rfind("JPEG: ", 0), 0u) << jpeg.error().text;
    auto png = encode_png(wide);
    EXPECT_TRUE(png.ok()) << png.error().text;

    auto empty = encode_png(RgbImage {});
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().text.rfind("PNG: ", 0), 0u) << empty.error().text;
}

} // namespace
} // namespace velmora
