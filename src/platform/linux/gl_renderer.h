#pragma once

#if !defined(__linux__)
#    error "Linux only"
#endif

// Which OpenGL the desktop gives this program, asked once, so the web views can keep off the GPU
// path where there is no GPU behind it.

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The renderer string of the display's OpenGL ("llvmpipe (LLVM 15.0.6, 256 bits)"), or none when
// no context can be made. Loop thread only; asks the driver once per process.
std::optional<std::string> const& gl_renderer();

// Whether a renderer string names a rasteriser that runs on the CPU (Mesa's llvmpipe, softpipe or
// swrast, or a driver that says it is software).
bool is_software_renderer(std::string_view renderer);

} // namespace velmora
