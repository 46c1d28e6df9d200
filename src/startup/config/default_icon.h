#pragma once

#include <cstdint>
#include <span>

namespace velmora {

inline constexpr unsigned default_icon_size = 32;

// 32 x 32 RGBA, rows top to bottom: a glossy blue sphere lit from the upper left on a transparent
// background. Constant data: the shell borrows it.
std::span<std::uint8_t const, default_icon_size * default_icon_size * 4> default_window_icon();

} // namespace velmora
