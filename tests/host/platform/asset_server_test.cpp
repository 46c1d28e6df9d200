/*
 * Tests how requests turn into responses: which file a path resolves to, its content type and the
 * headers, then the content-type rules and the check for the program's own addresses. The serving
 * tests build the fixture asset table and the security policy afresh, pass both to serve_asset,
 * and compare the answer with the same table's bytes and page hashes. Expected bodies and hashes
 * therefore follow the fixture folder and need no copy here.
 */
#include "platform/asset_server.h"
#include "startup/config/security_policy.h"

#include <gtest/gtest.h>

namespace velmora {
AssetTable fixture_asset_table();
}

namespace {

using namespace velmora;

// Returns the first header whose name matches exactly, or an empty string when there is none. A
// missing header and an empty one look alike, so a test must assert non-empty before comparing
// values.
std::string header(AssetResponse const& response, std::string_view name)
{
    for (auto const& [key, value] : response.headers) {
        if (key == name)
            return value;
    }
    return {};
}

TEST(ServeAsset, EachRequestGetsItsFileAndTypeAndMissesGetTheEntryPage)
{
    auto table = fixture_asset_table();
    auto policy = security_policy();
    struct Case {
        char const* request;
        char const* type;
        char const* file; // the table's path whose bytes come back
    };
    // The percent-encoded case decodes %C3%B1 and %C3%BA to the UTF-8 bytes of ñ and ú before
    // lookup. /sub/page finds /sub/page.html, while /sub has no page of its own and falls back to
    // the entry page. Misses still answer 200.
    Case const cases[] = {
        { "/", "text/html", "/index.html" },
        { "/index.html", "text/html", "/index.html" },
        { "/assets/app.js", "text/javascript", "/assets/app.js" },
        { "/assets/style.css", "text/css", "/assets/style.css" },
        { "/assets/%C3%B1and%C3%BA.txt", "text/plain", "/assets/ñandú.txt" },
        { "/assets/app.js/", "text/javascript", "/assets/app.js" },
        { "/sub/page", "text/html", "/sub/page.html" },
        { "/sub", "text/html", "/index.html" },
        { "/vite.svg", "text/html", "/index.html" },
        { "/ASSETS/APP.JS", "text/html", "/index.html" },
        { "/../../etc/passwd", "text/html", "/index.html" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.request);
        auto response = serve_asset(table, policy, c.request);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.content_type, c.type);
        EXPECT_EQ(response.body, *table.get(c.file));
    }
}

TEST(ServeAsset, HtmlCarriesThePolicyWithThePageHashesAndNothingAddedToStyles)
{
    auto table = fixture_asset_table();
    auto policy = security_policy();
    auto response = serve_asset(table, policy, "/index.html");
    auto csp = header(response, "Content-Security-Policy");
    ASSERT_FALSE(csp.empty());
    // The hashes must follow 'self' in the table's order, separated by spaces. The closing
    // semicolon in the search proves that no further source comes after them.
    std::string script_src = "script-src 'self'";
    for (auto const& hash : table.page_hashes("/index.html"))
        script_src += " " + hash;
    EXPECT_NE(csp.find(script_src + ";"), std::string::npos) << csp;
    EXPECT_NE(csp.find("style-src " + policy.csp.at("style-src") + ";"), std::string::npos) << csp;
    EXPECT_EQ(csp.find("'unsafe-eval'"), std::string::npos);

    // A miss answered with the entry page is HTML as well and carries the same policy.
    EXPECT_EQ(header(serve_asset(table, policy, "/nowhere"), "Content-Security-Policy"), csp);
    EXPECT_TRUE(header(serve_asset(table, policy, "/assets/app.js"), "Content-Security-Policy").empty());
}

TEST(ContentType, ByExtensionElseByContent)
{
    auto bytes = [](std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    struct Case {
        char const* path;
        std::string content;
        char const* type;
    };
    // An extension decides even with empty content, and its case is ignored. The NUL bytes need an
    // explicit length of 3, or the string would end at the first one. The dot in /dir.d/noext
    // belongs to the folder, so content decides there.
    Case const cases[] = {
        { "/a.woff2", "", "font/woff2" },
        { "/voces/clon.mp3", "", "audio/mpeg" },
        { "/ai_logo.PNG", "", "image/png" },
        { "/noext", "\x89PNG\r\n\x1a\n....", "image/png" },
        { "/noext", "  <!DOCTYPE html><p>", "text/html" },
        { "/noext", "just words", "text/plain" },
        { "/noext", std::string("\x00\x01\x02", 3), "application/octet-stream" },
        { "/dir.d/noext", "x", "text/plain" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(content_type_for(c.path, bytes(c.content)), c.type);
    }
}

TEST(AppOrigin, OnlyOurSchemeAndHostAreOurs)
{
    EXPECT_EQ(app_url("index.html#island"), "velmora://localhost/index.html#island");
    EXPECT_EQ(app_url("/index.html"), "velmora://localhost/index.html");
    // The host must match whole: localhost.evil.com begins with the right text and is still
    // refused, while a bare host without a slash is accepted.
    for (auto url : { "velmora://localhost/", "velmora://localhost/index.html#stage", "velmora://localhost" })
        EXPECT_TRUE(is_app_url(url)) << url;
    for (auto url : { "velmora://localhost.evil.com/", "velmora://other/", "http://localhost/", "https://velmora.app/",
             "about:blank", "" })
        EXPECT_FALSE(is_app_url(url)) << url;
}

} // namespace
