/*
 * Checks which links may be handed to the system and how a media file is downloaded and then
 * opened. The checks on addresses and names come first, mostly as tables of input and answer. The
 * MediaDownload fixture then runs stage_open_with_system against an HTTP server on this machine,
 * with an opener that keeps its targets for the tests to read. A call goes through the URL and
 * name checks, the download into folder() and last the opener, so each test looks at what a stop
 * at one of these stages leaves behind.
 */
#include "desktop/link_commands.h"

#include "download_answers.h"
#include "support/loopback_http_server.h"
#include "support/recording_opener.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace velmora;
using namespace velmora::testing;
using namespace std::chrono_literals;

TEST(WebLink, AcceptsOnlyWholeHttpAddressesWithAHostAfterTrimmingUnicodeWhiteSpace)
{
    struct Case {
        char const* url;
        char const* opened; // nullptr: refused
    };
    // An accepted address comes back as it was written apart from the trimmed ends: the scheme
    // keeps its letter case, and no slash is added after the host.
    Case const cases[] = {
        { "https://example.org/a?b=c", "https://example.org/a?b=c" },
        { "  https://example.org \n", "https://example.org" },
        { "\t\r\nhttp://example.org\u00a0\u0085\u3000", "http://example.org" },
        // The scheme in any letter case; the host may carry a user and a port.
        { "HTTPS://EXAMPLE.COM/", "HTTPS://EXAMPLE.COM/" }, { "Http://example.org", "Http://example.org" },
        { "https://u:p@example.org:8443/x", "https://u:p@example.org:8443/x" },
        { "http://[::1]:80/", "http://[::1]:80/" },
        // No host.
        { "http://", nullptr }, { "https:///etc/passwd", nullptr }, { "http://user@/x", nullptr },
        { "http://:80/", nullptr }, { "https://?q", nullptr }, { "https://#f", nullptr },
        // A space or a control character inside, where the opener could read the end of the address.
        { "https://a b", nullptr }, { "https://a\nb", nullptr }, { "https://a/\tb", nullptr },
        { "https://a/\x7f", nullptr }, { "https://a/\u0085b", nullptr }, { "https://a\x01", nullptr },
        { "ftp://example.org", nullptr }, { "file:///etc/passwd", nullptr }, { "javascript:alert(1)", nullptr },
        { "http:/example.org", nullptr }, { "httpx://example.org", nullptr }, { "", nullptr },
        { "\u200bhttps://example.org", nullptr }, // a zero-width space is not white space
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.url);
        auto const link = checked_web_link(c.url);
        if (c.opened) {
            // The assertion ends the test here, since reading an empty result on the next line
            // would be undefined.
            ASSERT_TRUE(link);
            EXPECT_EQ(*link, c.opened);
        } else {
            EXPECT_FALSE(link);
        }
    }
}

TEST(OpenUrl, AsksThePolicyFirstWhileOpenExternalDoesNot)
{
    // A fresh PolicyState does not allow open_url, so the first call is refused without any setup.
    PolicyState policy;
    RecordingOpener opener;

    auto refused = desktop_open_url(policy, opener, "https://example.org");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "open_url no está permitido (política del cliente)");
    // The refusal wins even over a URL that would be refused anyway.
    EXPECT_EQ(desktop_open_url(policy, opener, "ftp://x").error().text, refused.error().text);
    EXPECT_TRUE(opener.targets().empty());

    auto external = desktop_open_external(opener, " https://example.org\n");
    ASSERT_TRUE(external);
    // Success carries no data, so the reply is a JSON null.
    EXPECT_EQ(external.value(), Json(nullptr));

    // From here the policy allows open_url, so the refusals further down come from the address
    // check and not from the policy.
    policy.replace({ { "open_url" }, false, {} });
    ASSERT_TRUE(desktop_open_url(policy, opener, "\thttp://example.org/x"));
    EXPECT_EQ(opener.targets(), (std::vector<std::string> { "https://example.org", "http://example.org/x" }));

    // The plus sign turns each lambda into a plain function pointer. Without it the four would
    // have four different types and could not share one braced list.
    for (auto* open : { +[](PolicyState&p, SystemOpener&o) { return desktop_open_url(p, o, "https:///etc/passwd"); },
             +[](PolicyState&p, SystemOpener&o) { return desktop_open_url(p, o, "https://a\nb"); },
             +[](PolicyState&, SystemOpener&o) { return desktop_open_external(o, "http://"); },
             +[](PolicyState&, SystemOpener&o) { return desktop_open_external(o, "file:///x"); } }) {
        auto wrong_scheme = open(policy, opener);
        ASSERT_FALSE(wrong_scheme);
        EXPECT_EQ(wrong_scheme.error().text, "solo se permiten URLs http(s)");
    }
    // Still the two addresses opened above: none of the four refused calls reached the opener.
    EXPECT_EQ(opener.targets().size(), 2u);
}

TEST(OpenUrl, PassesOnTheSystemsFailureText)
{
    RecordingOpener opener;
    opener.fail_with("No such file or directory (os error 2)");
    auto opened = desktop_open_external(opener, "https://example.org");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().text, "No such file or directory (os error 2)");
}

TEST(MediaStreamUrl, NeedsAWebSchemeAndTheStreamPathWithItsQuestionMark)
{
    struct Case {
        char const* url;
        bool accepted;
    };
    // The path may follow a prefix, as in /x/api/v1/media/stream?, but the question mark must come
    // right after "stream"; a slash between them is refused. Nothing has to follow the question
    // mark.
    Case const cases[] = {
        { "http://box:8000/api/v1/media/stream?path=a.mp4&token=t", true },
        { "https://other.example/x/api/v1/media/stream?", true },
        { "HTTP://box/api/v1/media/stream?x", true },
        { "http:///api/v1/media/stream?", false }, // no host
        { "http://box/api/v1/media/stream", false },
        { "http://box/api/v1/media/stream/?x", false },
        { "file:///api/v1/media/stream?x", false },
        { "http://box /api/v1/media/stream?x", false },
        { "javascript:/api/v1/media/stream?", false },
        { "http://", false },
        { "http:/", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(is_media_stream_url(c.url), c.accepted);
    }
}

TEST(MediaFileName, KeepsTheLastSegmentAndRefusesWhatIsNotAShortMediaName)
{
    // With ".mp4" this makes 116 + 4 = 120 bytes, which is accepted; one more letter makes 121,
    // which is refused.
    std::string const letters116(116, 'a');
    // ñ takes two bytes in UTF-8, so 60 of them and ".mp4" make 124 bytes. A limit counted in
    // characters would let this name through.
    std::string const enye60 = [] {
        std::string text;
        for (int i = 0; i < 60; ++i)
            text += "ñ";
        return text;
    }();
    struct Case {
        std::string name;
        char const* saved; // nullptr: refused
    };
    // Both kinds of slash end a folder part, then outer spaces are trimmed, then leading dots. So
    // " .. x.mp4" becomes ".. x.mp4" and then " x.mp4". A character that may not stay becomes one
    // underscore however many bytes it has, and the ending must be a known media type in any
    // letter case.
    Case const cases[] = {
        { "clip.mp4", "clip.mp4" },
        { "videos/Clip 1.MP4", "Clip 1.MP4" },
        { "C:\\Users\\x\\canción ñandú.ogg", "canción ñandú.ogg" },
        { "../../../etc/cron.d/job.mp3", "job.mp3" },
        { "..oculto.ogg", "oculto.ogg" },
        { " .. x.mp4", " x.mp4" }, // the space after the dots is not trimmed again
        { "pista: final?.m4a", "pista_ final_.m4a" },
        { "tab\there.wav", "tab_here.wav" },
        { "nul\x01.opus", "nul_.opus" },
        { "fiesta 🎉.webm", "fiesta _.webm" },
        { "\"quoted\" <x>|y*.flac", "_quoted_ _x__y_.flac" },
        { "Ⅻ 二 ٣.aac", "Ⅻ 二 ٣.aac" }, // letter numbers and digits of other scripts stay
        { "pista.tar.flac", "pista.tar.flac" },
        { "  spaced.oga  ", "spaced.oga" },
        { letters116 + ".mp4", nullptr }, // filled in below: 120 bytes is the limit
        { "a" + letters116 + ".mp4", nullptr },
        { enye60 + ".mp4", nullptr }, // 64 characters, but 124 bytes
        { "video.mp4.", nullptr },
        { "mp4", nullptr },
        { "", nullptr },
        { "..", nullptr },
        { "videos/", nullptr },
        { "foto.jpg", nullptr },
        { "nota.mp4.txt", nullptr },
        { "clip.mkv", nullptr },
        { "clip.mpeg4", nullptr },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const saved = sanitize_media_file_name(c.name);
        // The table holds nullptr for this row because its name is built at run time. This branch
        // has to come before the other two, or the row would be taken for a refusal.
        if (c.name == letters116 + ".mp4") {
            ASSERT_TRUE(saved);
            EXPECT_EQ(*saved, c.name);
        } else if (c.saved) {
            ASSERT_TRUE(saved);
            EXPECT_EQ(*saved, c.saved);
        } else {
            EXPECT_FALSE(saved);
        }
    }
}

class MediaDownload : public ::testing::Test {
protected:
    MediaDownload()
    {
        // The box is on this machine: a proxy of the environment must not stand in between.
        m_env.set("no_proxy", "127.0.0.1");
        m_env.set("NO_PROXY", "127.0.0.1");
    }

    // Neither of the two levels exists at first, so a test can tell from the parent whether
    // anything was created.
    std::filesystem::path folder() const { return m_temp.path() / "media" / "Velmora"; }

    Result<Json> run(std::string const& url, std::string const& name)
    {
        return stage_open_with_system(url, name, { folder(), m_downloader, m_opener });
    }

    // A missing folder gives an empty list, since the error code keeps the iterator from throwing.
    // The names are sorted because a folder is listed in no fixed order.
    std::vector<std::string> files_in_folder() const
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (auto const& entry : std::filesystem::directory_iterator(folder(), ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ScopedEnv m_env;
    TempFolder m_temp;
    LoopbackHttpServer m_box;
    // Two seconds keep the "/stall" case short; the default limit would hold the test up for
    // hours.
    CurlDownloader m_downloader { DownloadLimits { std::chrono::seconds(2) } };
    RecordingOpener m_opener;
};

TEST_F(MediaDownload, RefusesABadUrlOrNameBeforeCreatingAnythingOrAskingTheBox)
{
    m_box.route("/api/v1/media/stream", ScriptedAnswer { .body = "bytes" });
    struct Case {
        std::string url;
        char const* name;
        char const* text;
    };
    // This address passes the URL check, so the rows that use it are refused for their file name.
    auto const good = m_box.url("/api/v1/media/stream?path=clip.mp4");
    Case const cases[] = {
        { m_box.url("/api/v1/media/stream"), "clip.mp4", "URL no permitida" },
        { "http:///api/v1/media/stream?path=clip.mp4", "clip.mp4", "URL no permitida" },
        { good + "\n/x", "clip.mp4", "URL no permitida" },
        { "file:///api/v1/media/stream?x", "clip.mp4", "URL no permitida" },
        { "javascript:/api/v1/media/stream?x", "clip.mp4", "URL no permitida" },
        { good, "clip", "nombre de archivo no permitido" },
        { good, "..", "nombre de archivo no permitido" },
        { good, "videos/", "nombre de archivo no permitido" },
        { good, "clip.exe", "nombre de archivo no permitido" },
        { good, "clip.desktop", "nombre de archivo no permitido" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.url + " " + c.name);
        auto refused = run(c.url, c.name);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().text, c.text);
    }
    // The parent is checked too, because creating the folder would leave "media" behind even if
    // the inner one were removed again.
    EXPECT_FALSE(std::filesystem::exists(folder().parent_path()));
    EXPECT_TRUE(m_box.targets().empty());
    EXPECT_TRUE(m_opener.targets().empty());
}

TEST_F(MediaDownload, SavesTheFileOnlyWhenTheBoxAnswersWithTheWholeBody)
{
    cases::route_download_answers(m_box);
    std::string const& bytes = cases::download_body;

    struct Case {
        char const* path;
        char const* failure; // nullptr: saved and opened
    };
    // The bracketed texts without "HTTP" are curl's own error strings, so a curl that words them
    // differently would fail those rows.
    Case const cases[] = {
        { "/ok", nullptr },
        { "/slow", nullptr },
        { "/moved", nullptr },
        { "/missing", "no se pudo descargar (HTTP 404)" },
        { "/denied", "no se pudo descargar (HTTP 401)" },
        { "/loop", "no se pudo descargar (Number of redirects hit maximum amount)" },
        { "/stall", "no se pudo descargar (Timeout was reached)" },
        { "/short", "no se pudo descargar (Transferred a partial file)" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        // Starting without the folder keeps a file saved by an earlier row from passing for this
        // row's result.
        std::filesystem::remove_all(folder());
        // The row's path selects the server's answer, and the stream path after it satisfies the
        // URL check. The token is there so that the failure texts can be searched for it.
        auto const url = m_box.url(std::string(c.path) + "/api/v1/media/stream?path=x&token=secret");
        // The opener is shared by all rows, so a row compares with the count before it: one more
        // after a save, the same after a failure.
        auto const before = m_opener.targets().size();
        auto result = run("  " + url + "\n", "Clip (1).mp4");
        auto const target = (folder() / "Clip (1).mp4").string();
        if (!c.failure) {
            ASSERT_TRUE(result) << result.error().text;
            EXPECT_EQ(read_file(target), bytes);
            EXPECT_EQ(files_in_folder(), std::vector<std::string> { "Clip (1).mp4" });
            ASSERT_EQ(m_opener.targets().size(), before + 1);
            EXPECT_EQ(m_opener.targets().back(), target);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().text, c.failure);
            EXPECT_EQ(result.error().text.find("secret"), std::string::npos);
            EXPECT_TRUE(files_in_folder().empty()); // not even a partial file
            EXPECT_EQ(m_opener.targets().size(), before);
        }
    }
    // The trimmed URL reached the box whole, token and all.
    EXPECT_EQ(m_box.targets().front(), "/ok/api/v1/media/stream?path=x&token=secret");
}

TEST_F(MediaDownload, KeepsTheEarlierCopyUntilANewOneIsComplete)
{
    auto const url = [&](char const* path) { return m_box.url(std::string(path) + "/api/v1/media/stream?p"); };
    auto const target = folder() / "song.mp3";
    m_box.route("/first", ScriptedAnswer { .body = "first copy" });
    m_box.route("/missing", ScriptedAnswer { .status = 404 });
    // The test and the server's answer share the gate: the body stops after 6 bytes, "second",
    // until the test opens it.
    auto gate = std::make_shared<Gate>();
    m_box.route("/second", ScriptedAnswer { .body = "second copy, longer", .gate = gate, .held_after = 6 });

    ASSERT_TRUE(run(url("/first"), "song.mp3"));
    ASSERT_FALSE(run(url("/missing"), "song.mp3"));
    EXPECT_EQ(read_file(target), "first copy");

    CurlDownloader patient; // the two-hour limit: this download waits for the gate
    // The call does not return before the gate opens, so it runs on another thread while this one
    // looks at the folder.
    auto second = std::async(std::launch::async, [&] {
        return stage_open_with_system(url("/second"), "song.mp3", { folder(), patient, m_opener });
    });
    ASSERT_TRUE(gate->wait_for_arrival(5s));
    std::this_thread::sleep_for(50ms); // let the first bytes land in the partial file
    // Part of the new body has been sent, yet the target must still hold the old copy in full;
    // writing straight into song.mp3 would fail here.
    EXPECT_EQ(read_file(target), "first copy");
    gate->open();
    ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
    ASSERT_TRUE(second.get());
    EXPECT_EQ(read_file(target), "second copy, longer");
    // The partial file must be gone once the new copy has taken its place.
    EXPECT_EQ(files_in_folder(), std::vector<std::string> { "song.mp3" });
}

TEST_F(MediaDownload, KeepsTheFileWhenThePlayerCannotBeStarted)
{
    m_box.route("/ok", ScriptedAnswer { .body = "audio" });
    // The opener fails after the download has finished, so the call reports an error although the
    // file is complete and stays in the folder.
    m_opener.fail_with("ningún programa del sistema abre archivos de tipo audio/flac");
    auto result = run(m_box.url("/ok/api/v1/media/stream?p"), "a.flac");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, "ningún programa del sistema abre archivos de tipo audio/flac");
    EXPECT_EQ(read_file(folder() / "a.flac"), "audio");
}

TEST_F(MediaDownload, CreatesTheFolderPrivateAndRefusesOneThatIsALink)
{
    m_box.route("/ok", ScriptedAnswer { .body = "audio" });
    ASSERT_TRUE(run(m_box.url("/ok/api/v1/media/stream?p"), "a.wav"));
    struct stat status { };
    // lstat does not follow links, so the mode is that of the folder itself. The mask 0777 drops
    // the file type bits, and 0700 leaves access to the owner alone.
    ASSERT_EQ(::lstat(folder().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(m_temp.path() / "elsewhere");
    // The link leads to a real, writable folder, so a check that followed links would accept it
    // and the file would land in "elsewhere".
    std::filesystem::create_directory_symlink(m_temp.path() / "elsewhere", folder());
    auto refused = run(m_box.url("/ok/api/v1/media/stream?p"), "a.wav");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().text.find("no es una carpeta privada"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(m_temp.path() / "elsewhere"));
}

} // namespace
