/*
 * Checks that the renderer name alone tells software drawing from a graphics card.
 */
#include "platform/linux/gl_renderer.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(GlRenderer, TellsARasteriserOnTheCpuFromAGpu)
{
    struct Case {
        char const* renderer;
        bool software;
    };
    // The Radeon name mentions LLVM just as llvmpipe does, so that word cannot decide. An empty
    // name counts as not software.
    for (auto const& [renderer, software] : {
             Case { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
             Case { "softpipe", true },
             Case { "Mesa DRI swrast", true },
             Case { "Microsoft Basic Render Driver (Software)", true },
             Case { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
             Case { "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false },
             Case { "NVIDIA GeForce RTX 3060/PCIe/SSE2", false },
             Case { "", false },
         })
        EXPECT_EQ(is_software_renderer(renderer), software) << renderer;
}

} // namespace
} // namespace velmora
