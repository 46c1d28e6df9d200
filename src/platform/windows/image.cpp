#if !defined(_WIN32)
#    error "This file is the Windows implementation of the encoders of platform/image.h"
#endif

// Windows: JPEG and PNG through the Windows Imaging Component (windowscodecs, ole32), the system's
// own codecs. Callable from any thread: COM is joined for the call when the thread has not joined
// it, and a thread that already lives in an apartment keeps it.

#include <windows.h>

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>

#include "platform/image.h"
#include "platform/windows/win_com.h"
#include "platform/windows/win_error.h"

namespace velmora {

namespace {

using win::ComPtr;

std::string failure_text(char const* format, HRESULT result)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(result));
    std::string message = win::system_message(static_cast<DWORD>(result));
    if (message.empty())
        return std::string(format) + ": " + hex;
    return std::string(format) + ": " + message + " (" + hex + ")";
}

// WIC's 24-bit formats store blue first.
std::vector<std::uint8_t> bgr_rows(RgbImage const& image)
{
    std::vector<std::uint8_t> bgr(image.pixels.size());
    for (std::size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
        bgr[i] = image.pixels[i + 2];
        bgr[i + 1] = image.pixels[i + 1];
        bgr[i + 2] = image.pixels[i];
    }
    return bgr;
}

HRESULT encode_into(IStream* stream, GUID const& container, RgbImage const& image, float const* quality)
{
    ComPtr<IWICImagingFactory> factory;
    HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
        reinterpret_cast<void**>(factory.out()));
    if (FAILED(result))
        return result;
    ComPtr<IWICBitmapEncoder> encoder;
    if (FAILED(result = factory->CreateEncoder(container, nullptr, encoder.out())))
        return result;
    if (FAILED(result = encoder->Initialize(stream, WICBitmapEncoderNoCache)))
        return result;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    if (FAILED(result = encoder->CreateNewFrame(frame.out(), options.out())))
        return result;
    if (quality) {
        PROPBAG2 option {};
        option.pstrName = const_cast<wchar_t*>(L"ImageQuality"); // the bag only reads the name
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_R4;
        value.fltVal = *quality;
        if (FAILED(result = options->Write(1, &option, &value)))
            return result;
    }
    if (FAILED(result = frame->Initialize(options.get())))
        return result;
    if (FAILED(result = frame->SetSize(image.width, image.height)))
        return result;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(result = frame->SetPixelFormat(&format)))
        return result;
    // An encoder that cannot take the rows as they are would need a converter; both codecs here take them.
    if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR))
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    auto bgr = bgr_rows(image);
    UINT const stride = image.width * 3;
    if (FAILED(result = frame->WritePixels(image.height, stride, UINT(bgr.size()), bgr.data())))
        return result;
    if (FAILED(result = frame->Commit()))
        return result;
    return encoder->Commit();
}

Result<std::vector<std::uint8_t>> encode(
    GUID const& container, char const* name, RgbImage const& image, float const* quality)
{
    if (image.width == 0 || image.height == 0 || image.pixels.size() != std::size_t(image.width) * image.height * 3)
        return make_error(std::string(name) + ": la imagen está vacía");
    win::ComScope com(COINIT_MULTITHREADED);
    if (!com.usable())
        return make_error(failure_text(name, com.result()));
    ComPtr<IStream> stream;
    HRESULT result = CreateStreamOnHGlobal(nullptr, TRUE, stream.out());
    if (FAILED(result))
        return make_error(failure_text(name, result));
    if (FAILED(result = encode_into(stream.get(), container, image, quality)))
        return make_error(failure_text(name, result));

    HGLOBAL memory = nullptr;
    if (FAILED(result = GetHGlobalFromStream(stream.get(), &memory)))
        return make_error(failure_text(name, result));
    STATSTG status {};
    if (FAILED(result = stream->Stat(&status, STATFLAG_NONAME)))
        return make_error(failure_text(name, result));
    auto const* bytes = static_cast<std::uint8_t const*>(GlobalLock(memory));
    if (!bytes)
        return make_error(std::string(name) + ": " + win::last_error_text());
    std::vector<std::uint8_t> encoded(bytes, bytes + status.cbSize.QuadPart);
    GlobalUnlock(memory);
    return encoded;
}

} // namespace

Result<std::vector<std::uint8_t>> encode_jpeg(RgbImage const& image, int quality)
{
    float const fraction = float(std::clamp(quality, 0, 100)) / 100.0f;
    return encode(GUID_ContainerFormatJpeg, "JPEG", image, &fraction);
}

Result<std::vector<std::uint8_t>> encode_png(RgbImage const& image)
{
    return encode(GUID_ContainerFormatPng, "PNG", image, nullptr);
}

} // namespace velmora
