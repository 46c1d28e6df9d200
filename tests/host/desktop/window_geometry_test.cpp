/*
 * Pins down the arithmetic that places the stage and the island, and the rule that decides when
 * the pointer is in the island's hot zone. The placement tests feed plain monitor descriptions to
 * pure calculations and compare exact pixels, so rounding and clamping show up as off-by-one
 * failures. The hot zone tests first check the rectangle alone, then drive a HotZoneTracker with a
 * scripted probe. The tracker remembers its last answer between steps, so the order of the steps
 * inside a test matters.
 */
#include "desktop/window_geometry.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

using namespace velmora;

// The work area is given apart from the monitor's bounds so that a case can dock a taskbar on a
// chosen side.
MonitorInfo monitor(int x, int y, int width, int height, double scale, int wa_x, int wa_y, int wa_width, int wa_height)
{
    MonitorInfo m;
    m.position = { x, y };
    m.size = { width, height };
    m.work_area_position = { wa_x, wa_y };
    m.work_area_size = { wa_width, wa_height };
    m.scale_factor = scale;
    return m;
}

// For cases where no taskbar should influence the result: the work area equals the whole monitor.
MonitorInfo full(int x, int y, int width, int height, double scale)
{
    return monitor(x, y, width, height, scale, x, y, width, height);
}

TEST(PixelConversion, TruncatesTowardZeroAndSaturates)
{
    // NaN compares false with everything, so a plain range check would let it through to an
    // undefined integer conversion; the expected result is 0.
    double const nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(saturate_to_i32(62.5), 62);
    EXPECT_EQ(saturate_to_i32(-62.5), -62);
    EXPECT_EQ(saturate_to_i32(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(saturate_to_i32(-1e12), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(saturate_to_i32(nan), 0);
    EXPECT_EQ(saturate_to_u32(1229.4), 1229u);
    EXPECT_EQ(saturate_to_u32(-5), 0u);
    EXPECT_EQ(saturate_to_u32(1e12), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(saturate_to_u32(nan), 0u);
}

TEST(StagePlacement, SizesPositionsAndModes)
{
    // The 40 px bar at the bottom matters only to anchored stages. The height cap comes from the
    // full 1080 (85 % is 918; of 1040 it would be 884).
    MonitorInfo const hd125 = monitor(0, 0, 1920, 1080, 1.25, 0, 0, 1920, 1040);
    // The bar takes the left 60 px, so an anchored x of 10 has to move to 60.
    MonitorInfo const left_bar = monitor(0, 0, 1920, 1080, 1.25, 60, 0, 1860, 1080);
    MonitorInfo const hd = full(0, 0, 1920, 1080, 1.0);
    MonitorInfo const small = full(0, 0, 1366, 768, 1.0);
    MonitorInfo const tiny = full(0, 0, 300, 200, 1.0);
    MonitorInfo const left_of_primary = full(-1280, 0, 1280, 1024, 1.0);
    std::optional<std::int32_t> const none;

    // Where island and primary differ, the expected numbers tell which was used: 700 x 900 stays
    // as it is on hd at scale 1.0, but becomes 875 x 918 on hd125.
    struct Case {
        char const* what;
        StageRequest request;
        std::vector<MonitorInfo> monitors;
        std::optional<MonitorInfo> island;
        std::optional<MonitorInfo> primary;
        StagePlacement expected;
    };
    // Expected values are width, height, x, y and whether the stage is kept on top. Sizes are
    // scaled, raised to 320 x 240, then capped at 90 % and 85 % of the monitor, so a 300 x 200
    // screen gives 270 x 170. The centre of an anchored stage picks its monitor: x 1400 gives 1400
    // + 437 = 1837, on the screen, while 1500 gives 1937, off it, and falls back to centring. A
    // stage taller than its work area would get y = 900 - 918 = -18, so the top edge at 0 wins.
    Case const cases[] = {
        { "worked example, centred on the island's monitor", { 700, 900, none, none }, { hd125 }, hd125, hd,
            { 875, 918, 522, 62, true } },
        { "minimums", { 100, 100, none, none }, { hd }, hd, hd, { 320, 240, 800, 50, true } },
        { "width cap at 90 % of 1920", { 5000, 240, none, none }, { hd }, hd, hd, { 1728, 240, 96, 50, true } },
        { "width cap truncated on 1366", { 5000, 240, none, none }, { small }, small, small,
            { 1229, 240, 68, 50, true } },
        { "the cap wins over the minimum", { 100, 100, none, none }, { tiny }, tiny, tiny, { 270, 170, 15, 50, true } },
        { "x without y is centred", { 700, 900, 100, none }, { hd125 }, hd125, hd, { 875, 918, 522, 62, true } },
        { "anchored, clamped to the work area's right edge", { 700, 900, 1400, 100 }, { hd125 }, hd125, hd,
            { 875, 918, 1045, 100, false } },
        { "anchored with the taskbar docked left", { 700, 900, 10, 100 }, { left_bar }, left_bar, hd,
            { 875, 918, 60, 100, false } },
        { "anchored, taller than the work area: its top edge wins", { 700, 900, 100, 500 },
            { monitor(0, 0, 1920, 1080, 1.25, 0, 0, 1920, 900) }, std::nullopt, hd, { 875, 918, 100, 0, false } },
        { "anchored centre on no monitor: centred on the island's", { 700, 900, 1500, 100 }, { hd125 }, hd125, hd,
            { 875, 918, 522, 62, true } },
        { "no island monitor: the primary", { 700, 900, none, none }, {}, std::nullopt, hd125,
            { 875, 918, 522, 62, true } },
        { "a monitor left of the primary, anchored on it", { 400, 300, -1000, 100 }, { hd, left_of_primary }, hd, hd,
            { 400, 300, -1000, 100, false } },
        { "centred on a monitor left of the primary", { 400, 300, none, none }, { hd, left_of_primary },
            left_of_primary, hd, { 400, 300, -840, 50, true } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto placement = compute_stage_placement(c.request, c.monitors, c.island, c.primary);
        // Stops the test before an empty placement is dereferenced below; the trace names the row
        // that failed.
        ASSERT_TRUE(placement.has_value());
        EXPECT_EQ(*placement, c.expected);
    }
}

TEST(StagePlacement, NoMonitorToCentreOnIsNothing)
{
    EXPECT_FALSE(compute_stage_placement({ 700, 900, std::nullopt, std::nullopt }, {}, std::nullopt, std::nullopt));
    MonitorInfo const hd = full(0, 0, 1920, 1080, 1.0);
    // The anchor lies far outside the only listed monitor. That monitor is not a fallback:
    // centring uses the island's or the primary, and both are absent.
    EXPECT_FALSE(compute_stage_placement({ 700, 900, 5000, 5000 }, std::vector { hd }, std::nullopt, std::nullopt));
}

TEST(IslandPlacement, TopCentreOfTheMonitor)
{
    struct Case {
        MonitorInfo monitor;
        std::int32_t island_width;
        PhysicalPosition expected;
    };
    // x is the monitor's left edge plus half the spare width, and y is its top edge plus 10 px
    // times the scale. The fourth row gives 1920 + (1280 - 560) / 2 = 2280 and 200 + 20 = 220; the
    // first truncates 12.5 to 12.
    Case const cases[] = {
        { full(0, 0, 1920, 1080, 1.25), 700, { 610, 12 } },
        { full(0, 0, 1920, 1080, 1.0), 560, { 680, 10 } },
        { full(0, 0, 500, 1080, 1.0), 561, { -30, 10 } }, // toward zero: -61 / 2 = -30
        { full(1920, 200, 1280, 1024, 2.0), 560, { 2280, 220 } },
        { full(-1280, 0, 1280, 1024, 1.0), 560, { -920, 10 } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(island_top_centre(c.monitor, c.island_width), c.expected);
}

// One scripted cycle: what the probe answers, and how many questions beyond the buttons it got.
class ScriptedProbe : public HotZoneProbe {
public:
    bool button { false };
    std::optional<bool> focused { false };
    bool island { true };
    // The default pointer position lies outside the zone, so a test that wants a hot answer has to
    // move it first.
    std::optional<PhysicalPosition> cursor_at { PhysicalPosition { 0, 0 } };
    std::optional<PhysicalPosition> island_at { PhysicalPosition { 700, 10 } };
    std::optional<PhysicalSize> island_size { PhysicalSize { 560, 220 } };
    int window_queries { 0 };

    bool pointer_button_held() override { return button; }
    // The comma operator counts the question and then yields the scripted answer. The button query
    // is left uncounted because it is the one question allowed on an idle cycle.
    std::optional<bool> main_focused() override { return ++window_queries, focused; }
    bool island_exists() override { return ++window_queries, island; }
    std::optional<PhysicalPosition> cursor() override { return ++window_queries, cursor_at; }
    std::optional<PhysicalPosition> island_outer_position() override { return ++window_queries, island_at; }
    std::optional<PhysicalSize> island_outer_size() override { return ++window_queries, island_size; }
};

TEST(HotZone, EdgesAreIncludedAndFortyPixelsWide)
{
    PhysicalPosition const island { 700, 10 };
    PhysicalSize const size { 560, 220 };
    EXPECT_TRUE(hot_zone_contains({ 660, 100 }, island, size)); // 40 px left
    EXPECT_FALSE(hot_zone_contains({ 659, 100 }, island, size)); // 41 px left
    // 700 + 560 + 40 = 1300 and 10 + 220 + 40 = 270, both still inside.
    EXPECT_TRUE(hot_zone_contains({ 1300, 270 }, island, size)); // both far edges
    EXPECT_FALSE(hot_zone_contains({ 1301, 100 }, island, size));
    EXPECT_FALSE(hot_zone_contains({ 800, 271 }, island, size));
    EXPECT_TRUE(hot_zone_contains({ 800, -30 }, island, size));
}

TEST(HotZone, AnnouncesChangesOnlyAndAsksNothingWithoutAButton)
{
    HotZoneTracker tracker;
    ScriptedProbe probe;
    probe.cursor_at = PhysicalPosition { 660, 100 };

    // A step yields a value only when the state changes, so an empty result means "as before", not
    // "not hot".
    EXPECT_EQ(tracker.step(probe), std::nullopt); // no button: not hot, as it already was
    // With no button held the tracker must stop at the first question, which keeps idle cycles
    // free of window queries.
    EXPECT_EQ(probe.window_queries, 0);

    probe.button = true;
    EXPECT_EQ(tracker.step(probe), true);
    EXPECT_EQ(tracker.step(probe), std::nullopt); // still hot: nothing repeated

    probe.button = false; // release while hot
    EXPECT_EQ(tracker.step(probe), false);
    EXPECT_EQ(tracker.step(probe), std::nullopt);

    probe.button = true;
    EXPECT_EQ(tracker.step(probe), true);
    probe.focused = true; // the main window takes the focus
    EXPECT_EQ(tracker.step(probe), false);

    probe.focused = std::nullopt; // a failed focus query counts as not focused
    EXPECT_EQ(tracker.step(probe), true);
    probe.cursor_at = PhysicalPosition { 659, 100 };
    EXPECT_EQ(tracker.step(probe), false);
}

TEST(HotZone, AFailedQueryOrAMissingIslandIsNotHot)
{
    // Each call uses a new tracker, which starts as not hot, so a spoiled query shows as no change
    // rather than as false. The unspoiled first case proves that the setup is otherwise hot.
    auto hot_once = [](auto spoil) {
        HotZoneTracker tracker;
        ScriptedProbe probe;
        probe.button = true;
        probe.cursor_at = PhysicalPosition { 800, 100 };
        spoil(probe);
        return tracker.step(probe);
    };
    EXPECT_EQ(hot_once([](ScriptedProbe&) {}), true);
    EXPECT_EQ(hot_once([](ScriptedProbe& p) { p.island = false; }), std::nullopt);
    EXPECT_EQ(hot_once([](ScriptedProbe& p) { p.cursor_at.reset(); }), std::nullopt);
    EXPECT_EQ(hot_once([](ScriptedProbe& p) { p.island_at.reset(); }), std::nullopt);
    EXPECT_EQ(hot_once([](ScriptedProbe& p) { p.island_size.reset(); }), std::nullopt);
}

} // namespace
