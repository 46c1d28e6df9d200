#include "startup/config/default_icon.h"

#include <array>

namespace velmora {

namespace {

constexpr double square_root(double value)
{
    if (value <= 0)
        return 0;
    double guess = value > 1 ? value : 1;
    for (int i = 0; i < 40; ++i)
        guess = 0.5 * (guess + value / guess);
    return guess;
}

constexpr double clamp01(double value) { return value < 0 ? 0 : (value > 1 ? 1 : value); }

constexpr double power(double base, int exponent)
{
    double result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

constexpr std::uint8_t channel(double value) { return static_cast<std::uint8_t>(clamp01(value) * 255.0 + 0.5); }

// Drawn at compile time so the picture is data, not a start-up cost.
constexpr std::array<std::uint8_t, default_icon_size * default_icon_size * 4> draw_sphere()
{
    constexpr double centre = default_icon_size / 2.0;
    constexpr double radius = 13.0;
    constexpr double glow_width = 2.5;
    // Light from the upper left, towards the viewer.
    constexpr double light_length = square_root(0.45 * 0.45 + 0.55 * 0.55 + 0.7 * 0.7);
    constexpr double lx = -0.45 / light_length, ly = -0.55 / light_length, lz = 0.7 / light_length;
    constexpr double half_length = square_root(lx * lx + ly * ly + (lz + 1) * (lz + 1));
    constexpr double hx = lx / half_length, hy = ly / half_length, hz = (lz + 1) / half_length;

    std::array<std::uint8_t, default_icon_size * default_icon_size * 4> pixels {};
    for (unsigned row = 0; row < default_icon_size; ++row) {
        for (unsigned column = 0; column < default_icon_size; ++column) {
            double dx = (column + 0.5 - centre) / radius;
            double dy = (row + 0.5 - centre) / radius;
            double distance = square_root(dx * dx + dy * dy) * radius;
            double r = 0.10, g = 0.45, b = 1.0, alpha = 0;

            double coverage = clamp01(radius + 0.5 - distance);
            if (coverage > 0) {
                double nx = dx, ny = dy;
                double nz = square_root(clamp01(1 - nx * nx - ny * ny));
                double diffuse = clamp01(nx * lx + ny * ly + nz * lz);
                double specular = power(clamp01(nx * hx + ny * hy + nz * hz), 40);
                double shade = 0.25 + 0.75 * diffuse;
                r = 0.04 + 0.16 * shade + 0.9 * specular;
                g = 0.16 + 0.46 * shade + 0.8 * specular;
                b = 0.42 + 0.58 * shade + 0.6 * specular;
            }
            // A soft blue halo just outside the rim.
            double glow = distance > radius ? 0.45 * power(clamp01(1 - (distance - radius) / glow_width), 2) : 0;
            alpha = coverage + (1 - coverage) * glow;

            unsigned index = (row * default_icon_size + column) * 4;
            pixels[index + 0] = channel(r);
            pixels[index + 1] = channel(g);
            pixels[index + 2] = channel(b);
            pixels[index + 3] = channel(alpha);
            if (pixels[index + 3] == 0)
                pixels[index + 0] = pixels[index + 1] = pixels[index + 2] = 0;
        }
    }
    return pixels;
}

constexpr auto icon_pixels = draw_sphere();

} // namespace

std::span<std::uint8_t const, default_icon_size * default_icon_size * 4> default_window_icon()
{
    return std::span<std::uint8_t const, default_icon_size * default_icon_size * 4>(icon_pixels);
}

} // namespace velmora
