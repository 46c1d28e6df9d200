/*
 * Pins the compiled-in configuration by building one context over the fixture assets and comparing
 * its parts with literal values: product identity, windows, icon, content security policy and
 * command permissions. The tests read the same shared context and do not change it, so they can
 * run in any order. The permission tests work at two levels: first the list of allow and deny
 * entries for each command, then the resolved access table, queried per window label through
 * acl_allows.
 */
#include "startup/app_context.h"
#include "startup/config/default_icon.h"
#include "startup/config/permissions.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace velmora {
AssetTable fixture_asset_table();
}

namespace {

using namespace velmora;

AppContext const& context()
{
    // Built on the first call and kept for the whole run, so the references handed to the tests
    // stay valid.
    static AppContext const built = [] {
        auto result = create_app_context(fixture_asset_table());
        // EXPECT is used because the fatal ASSERT macros return void and cannot stand in a lambda
        // that returns a value.
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().text);
        return std::move(result).value();
    }();
    return built;
}

TEST(AppConfig, IdentityAndBuildSettings)
{
    auto const& c = context();
    EXPECT_EQ(c.product.product_name, "Velmora");
    EXPECT_EQ(c.product.version.to_string(), "0.2.16");
    EXPECT_EQ(c.product.version.major, 0u);
    EXPECT_EQ(c.product.version.minor, 2u);
    EXPECT_EQ(c.product.version.patch, 16u);
    EXPECT_EQ(c.product.package_name, "app");
    EXPECT_EQ(c.product.authors, std::vector<std::string> { "you" });
    EXPECT_FALSE(c.product.identifier.empty());
    EXPECT_EQ(c.build.development_url.to_string(), "http://localhost:5173/");
    EXPECT_EQ(c.build.development_url.port, 5173);
    EXPECT_EQ(c.build.frontend_folder, "../dist");
    EXPECT_EQ(c.bundle.icon_files.front(), "icons/32x32.png");
    EXPECT_EQ(c.bundle.icon_files[2], "icons/128x128@2x.png");
    EXPECT_EQ(c.bundle.external_binaries, std::vector<std::string> { "binaries/netbird" });
}

TEST(AppConfig, ThreeWindowsInOrderWithTheirDistinguishingFields)
{
    auto const& windows = context().windows;
    // The check is fatal because the three references below index the list directly.
    ASSERT_EQ(windows.size(), 3u);
    auto const& main = windows[0];
    auto const& island = windows[1];
    auto const& stage = windows[2];

    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.page, "index.html");
    EXPECT_EQ(main.title, "Velmora");
    EXPECT_EQ(main.width, 1200);
    EXPECT_EQ(main.height, 820);
    EXPECT_EQ(main.min_width, 380);
    EXPECT_EQ(main.min_height, 600);
    EXPECT_TRUE(main.centered);
    EXPECT_TRUE(main.decorations && main.visible && main.focused && main.shadow && main.resizable);
    EXPECT_FALSE(main.transparent || main.always_on_top || main.skip_taskbar);

    EXPECT_EQ(island.label, "island");
    EXPECT_EQ(island.page, "index.html#island");
    EXPECT_EQ(island.title, "Velmora Island");
    EXPECT_EQ(island.width, 560);
    EXPECT_EQ(island.height, 220);
    EXPECT_EQ(island.x, 0);
    EXPECT_EQ(island.y, 8);
    EXPECT_FALSE(island.min_width || island.min_height);
    EXPECT_FALSE(island.focused || island.resizable || island.decorations || island.shadow || island.centered);
    EXPECT_TRUE(island.visible && island.transparent && island.always_on_top && island.skip_taskbar);

    EXPECT_EQ(stage.label, "stage");
    EXPECT_EQ(stage.page, "index.html#stage");
    EXPECT_EQ(stage.width, 720);
    EXPECT_EQ(stage.height, 520);
    EXPECT_EQ(stage.min_width, 320);
    EXPECT_EQ(stage.min_height, 240);
    EXPECT_FALSE(stage.x || stage.y);
    EXPECT_FALSE(stage.visible || stage.decorations || stage.shadow);
    EXPECT_TRUE(stage.focused && stage.transparent && stage.always_on_top && stage.skip_taskbar);

    // These settings must hold for all three windows, and the trace names the window in a failure
    // message.
    for (auto const& window : windows) {
        SCOPED_TRACE(window.label);
        EXPECT_TRUE(window.create_at_start);
        EXPECT_FALSE(window.max_width || window.max_height || window.fullscreen || window.maximized);
        EXPECT_FALSE(window.zoom_hotkeys || window.always_on_bottom || window.content_protected);
        EXPECT_FALSE(window.private_browsing || window.https_app_scheme || window.scripts_disabled);
        EXPECT_FALSE(window.theme || window.background_color);
    }
}

TEST(AppConfig, DefaultIconIsATransparentCorneredBlueSphereLitFromTheUpperLeft)
{
    auto const& c = context();
    // 32 by 32 pixels at four bytes each make 4096 bytes.
    ASSERT_EQ(c.default_icon.size(), 4096u);
    EXPECT_EQ(c.default_icon_width, 32u);
    EXPECT_EQ(c.default_icon_height, 32u);
    EXPECT_EQ(c.default_icon.data(), default_window_icon().data()); // borrowed, not copied

    // Pixels are stored row by row, four bytes each, with blue at offset 2 and alpha at offset 3.
    // Pixel (16, 16) starts at byte (16 * 32 + 16) * 4 = 2112.
    auto pixel = [&](unsigned x, unsigned y) { return c.default_icon.subspan((y * 32 + x) * 4, 4); };
    for (auto [x, y] : { std::pair { 0u, 0u }, { 31u, 0u }, { 0u, 31u }, { 31u, 31u } })
        EXPECT_EQ(pixel(x, y)[3], 0) << x << "," << y;
    auto centre = pixel(16, 16);
    EXPECT_EQ(centre[3], 255);
    EXPECT_GT(centre[2], centre[0]);
    EXPECT_GT(centre[2], centre[1]);
    // An unweighted sum is enough to compare light with shade. The bytes are promoted to int
    // before adding, so the sum does not wrap at 255.
    auto luminance = [](std::span<std::uint8_t const> p) { return p[0] + p[1] + p[2]; };
    // The two points mirror each other through (16, 16), so they are equally far from the centre
    // and differ only by the lighting.
    EXPECT_GT(luminance(pixel(11, 10)), luminance(pixel(21, 22)));
    // The rim is anti-aliased: some pixels are neither empty nor opaque.
    unsigned semi = 0;
    // Starting at 3 in steps of 4 visits just the alpha bytes, and each comparison adds 0 or 1 to
    // the count.
    for (unsigned i = 3; i < 4096; i += 4)
        semi += c.default_icon[i] > 0 && c.default_icon[i] < 255;
    EXPECT_GT(semi, 20u);
}

TEST(SecurityPolicy, TwelveDirectivesWithTheirExactSources)
{
    auto const& policy = context().security;
    std::map<std::string, std::string> const expected {
        { "base-uri", "'self'" },
        { "connect-src", "'self' ipc: http://ipc.localhost http: https: ws: wss:" },
        { "default-src", "'self'" },
        { "font-src", "'self' data: https://fonts.gstatic.com" },
        { "form-action", "'self'" },
        { "frame-src", "'self' blob: http: https:" },
        { "img-src", "'self' data: blob: http: https:" },
        { "media-src", "'self' data: blob: http: https:" },
        { "object-src", "'none'" },
        { "script-src", "'self'" },
        { "style-src", "'self' 'unsafe-inline' https://fonts.googleapis.com" },
        { "worker-src", "'self' blob:" },
    };
    // Comparing whole maps makes an added or missing directive fail as well as a changed source.
    EXPECT_EQ(policy.csp, expected);
    EXPECT_EQ(policy.hash_exempt_directives, std::vector<std::string> { "style-src" });
    EXPECT_TRUE(policy.is_hash_exempt("style-src"));
    // The exemption matches the full directive name: neither a shorter prefix nor a longer name
    // that begins the same way is exempt.
    EXPECT_FALSE(policy.is_hash_exempt("style"));
    EXPECT_FALSE(policy.is_hash_exempt("style-src-elem"));
}

// Turns a policy header back into a map, so that tests can compare it with the configured policy
// regardless of directive order. Each directive is split at its first space: "img-src 'self'
// data:" becomes the key img-src with the value "'self' data:". A repeated directive would keep
// only its last value.
std::map<std::string, std::string> parse_header(std::string const& header)
{
    std::map<std::string, std::string> directives;
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find("; ", start);
        if (end == std::string::npos)
            end = header.size();
        std::string directive = header.substr(start, end - start);
        auto space = directive.find(' ');
        directives[directive.substr(0, space)] = directive.substr(space + 1);
        // Skips the two-character separator. After the last directive this lands past the end of
        // the header, which ends the loop.
        start = end + 2;
    }
    return directives;
}

TEST(SecurityPolicy, HashesGoToScriptSrcAndNeverToStyleSrc)
{
    auto const& c = context();
    auto served = parse_header(c.security.header_value(c.assets.page_hashes("/index.html")));
    auto expected = c.security.csp;
    // Only script-src may differ from the configured policy. The page's hash is appended after the
    // existing sources, and comparing whole maps proves that the other directives, style-src among
    // them, are untouched.
    expected["script-src"] = "'self' 'sha256-H587CfZFXMg+oF0X1IOjk3RE1skhIkUv1SyqI+4fF8E='";
    EXPECT_EQ(served, expected);

    auto with_more = parse_header(c.security.header_value({ "'sha256-a'", "'nonce-b'" }));
    EXPECT_EQ(with_more["script-src"], "'self' 'sha256-a' 'nonce-b'");
    EXPECT_EQ(with_more["style-src"], c.security.csp.at("style-src"));
    // With no hashes, the header must carry the configured policy unchanged.
    EXPECT_EQ(parse_header(c.security.header_value({})), c.security.csp);
}

TEST(Permissions, EachCommandHasAnAllowAndADenyWithDashes)
{
    auto const& permissions = context().access.command_permissions;
    // The list holds the allow entries for all 35 commands first, then the deny entries in the
    // same order. The command at index 9 therefore has its allow entry at 9 and its deny entry at
    // 44. Adding a command moves both the total and the offset of 35 used below.
    ASSERT_EQ(permissions.size(), 70u);
    auto const names = desktop_command_names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto name = std::string(names[i]);
        std::string dashed = name;
        std::replace(dashed.begin(), dashed.end(), '_', '-');
        // Identifiers use dashes, while the command listed inside the permission keeps its
        // underscores.
        EXPECT_EQ(permissions[i].identifier, "allow-" + dashed);
        EXPECT_EQ(permissions[i].allowed, std::vector<std::string> { name });
        EXPECT_TRUE(permissions[i].denied.empty());
        EXPECT_EQ(permissions[35 + i].identifier, "deny-" + dashed);
        EXPECT_EQ(permissions[35 + i].denied, std::vector<std::string> { name });
        EXPECT_TRUE(permissions[35 + i].allowed.empty());
    }
    EXPECT_EQ(permissions[9].identifier, "allow-desktop-read-file-base64");
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // A set drops duplicates, so a size of 35 shows that the names are distinct and that the
    // offset above fits the list.
    EXPECT_EQ(std::set(names.begin(), names.end()).size(), 35u);
}

// Collects the names the given window may use by putting each key of the resolved table through
// acl_allows. A name absent from the table cannot appear in the result.
std::set<std::string> granted_to(std::string_view window)
{
    std::set<std::string> names;
    for (auto const& [name, grants] : context().access.resolved) {
        if (acl_allows(context().access.resolved, name, window))
            names.insert(name);
    }
    return names;
}

// Drops the "shell." operations, so that the remaining names can be compared with the desktop
// command list.
std::set<std::string> own_commands(std::set<std::string> const& names)
{
    std::set<std::string> own;
    for (auto const& name : names) {
        if (!name.starts_with("shell."))
            own.insert(name);
    }
    return own;
}

TEST(Permissions, WindowsAreGrantedExactlyTheirCommands)
{
    auto const names = desktop_command_names();
    std::set<std::string> const all(names.begin(), names.end());
    // The sets are compared for equality, so a command granted by accident fails here just like
    // one that is missing.
    EXPECT_EQ(own_commands(granted_to("main")), all);
    EXPECT_EQ(own_commands(granted_to("island")), (std::set<std::string> { "desktop_show_main", "stage_focus" }));
    EXPECT_EQ(own_commands(granted_to("stage")),
        (std::set<std::string> { "desktop_open_external", "desktop_write_clipboard", "stage_hide",
            "stage_open_with_system", "stage_set_anchored", "stage_show" }));
    // Unknown labels get nothing at all, shell operations included, since these results are not
    // filtered. Labels are case-sensitive: "Main" does not receive what "main" has.
    EXPECT_TRUE(granted_to("other").empty());
    EXPECT_TRUE(granted_to("Main").empty());
    EXPECT_TRUE(granted_to("").empty());
}

TEST(Permissions, ShellOperationsFollowEachWindowsRole)
{
    auto const& acl = context().access.resolved;
    struct Case {
        char const* operation;
        bool main, island, stage;
    };
    // The rows cover operations shared by all windows, operations tied to one role, and operations
    // refused to all three. The last row shows that a name nobody defined is refused too.
    Case const cases[] = {
        { "shell.event.listen", true, true, true },
        { "shell.event.emit_to", true, true, true },
        { "shell.window.outer_size", true, true, true },
        { "shell.window.primary_monitor", true, true, true },
        { "shell.app.version", true, false, false },
        { "shell.window.set_ignore_cursor_events", false, true, false },
        { "shell.window.start_dragging", true, false, true },
        { "shell.window.close", true, false, false },
        { "shell.window.minimize", true, false, false },
        { "shell.window.set_decorations", true, false, false },
        { "shell.autostart.enable", false, false, false },
        { "shell.global_shortcut.register", false, false, false },
        { "shell.log.write", false, false, false },
        { "desktop_paste_text", true, false, false },
        { "desktop_open_url", true, false, false },
        { "desktop_set_policy", true, false, false },
        { "no_such_command", false, false, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(acl_allows(acl, c.operation, "main"), c.main);
        EXPECT_EQ(acl_allows(acl, c.operation, "island"), c.island);
        EXPECT_EQ(acl_allows(acl, c.operation, "stage"), c.stage);
    }
    auto const names = desktop_command_names();
    // Works in the opposite direction: each name in the table must be a shell operation or a known
    // command, so a misspelt grant cannot go unnoticed.
    for (auto const& [name, grants] : acl) {
        EXPECT_TRUE(name.starts_with("shell.") || std::find(names.begin(), names.end(), name) != names.end()) << name;
    }
}

} // namespace
