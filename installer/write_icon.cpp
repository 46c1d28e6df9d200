// velmora-icon: writes the program's default window icon as a Windows icon file, for the program's
// icon resource and its installer.
//
//   velmora-icon <output .ico>
//
// One 32 x 32 image, 32 bits a pixel with its alpha, as a device-independent bitmap: what every
// Windows version reads.

#include "startup/config/default_icon.h"

#include <cstdint>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

void put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(std::uint8_t(value & 0xFF));
    out.push_back(std::uint8_t((value >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: velmora-icon <output .ico>\n";
        return 2;
    }
    unsigned const size = velmora::default_icon_size;
    auto const rgba = velmora::default_window_icon();

    std::vector<std::uint8_t> image;
    // The bitmap header: its height counts the colour rows and the mask rows together.
    put32(image, 40);
    put32(image, size);
    put32(image, size * 2);
    put16(image, 1);
    put16(image, 32);
    for (int i = 0; i < 6; ++i)
        put32(image, 0);
    // Colour rows bottom to top, blue first.
    for (unsigned row = size; row-- > 0;) {
        for (unsigned x = 0; x < size; ++x) {
            auto const* pixel = rgba.data() + (std::size_t(row) * size + x) * 4;
            image.insert(image.end(), { pixel[2], pixel[1], pixel[0], pixel[3] });
        }
    }
    // The mask: all shown, the alpha channel decides. Rows are padded to four bytes.
    image.insert(image.end(), std::size_t(size) * (size / 8), 0);

    std::vector<std::uint8_t> file;
    put16(file, 0);
    put16(file, 1); // an icon
    put16(file, 1); // one image
    file.push_back(std::uint8_t(size));
    file.push_back(std::uint8_t(size));
    file.push_back(0); // no palette
    file.push_back(0);
    put16(file, 1);
    put16(file, 32);
    put32(file, std::uint32_t(image.size()));
    put32(file, 6 + 16);
    file.insert(file.end(), image.begin(), image.end());

    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<char const*>(file.data()), std::streamsize(file.size()));
    if (!out) {
        std::cerr << "velmora-icon: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
