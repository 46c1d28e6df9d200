#include "platform/http_download.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "download_answers.h"
#include "support/loopback_http_server.h"
#include "support/windows_test_support.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::Gate;
using testing::LoopbackHttpServer;
using testing::ScriptedAnswer;

std::string read_file(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

std::vector<std::wstring> names_in(std::filesystem::path const& folder)
{
    std::vector<std::wstring> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().wstring());
    return names;
}

class WindowsDownload : public ::testing::Test {
protected:
    test::TemporaryFolder m_folder;
    LoopbackHttpServer m_box;
    CurlDownloader m_downloader { DownloadLimits { std::chrono::seconds(2) } };
};

TEST_F(WindowsDownload, SavesTheFileOnlyWhenTheBoxAnswersWithTheWholeBody)
{
    cases::route_download_answers(m_box);
    std::string const& bytes = cases::download_body;

    // The same answers as the Linux build's cases; where curl names a transfer failure in its words,
    // WinHTTP names it in the system's, so those are checked by their start alone.
    struct Case {
        char const* path;
        char const* failure; // nullptr: saved
        bool whole_text;
    };
    Case const cases[] = {
        { "/ok", nullptr, true },
        { "/slow", nullptr, true },
        { "/moved", nullptr, true },
        { "/missing", "no se pudo descargar (HTTP 404)", true },
        { "/denied", "no se pudo descargar (HTTP 401)", true },
        { "/loop", "no se pudo descargar (", false },
        { "/stall", "no se pudo descargar (", false },
        { "/short", "no se pudo descargar (", false },
    };
    auto const target = m_folder.path() / L"Clip (1) \u00f1.mp4";
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        std::filesystem::remove(target);
        auto result = m_downloader.download(
            m_box.url(std::string(c.path) + "/api/v1/media/stream?path=x&token=secret"), target);
        if (!c.failure) {
            ASSERT_TRUE(result) << result.error().text;
            EXPECT_EQ(read_file(target), bytes);
            EXPECT_EQ(names_in(m_folder.path()), std::vector<std::wstring> { target.filename().wstring() });
        } else {
            ASSERT_FALSE(result);
            if (c.whole_text)
                EXPECT_EQ(result.error().text, c.failure);
            else
                EXPECT_EQ(result.error().text.rfind(c.failure, 0), 0u) << result.error().text;
            EXPECT_EQ(result.error().text.find("secret"), std::string::npos);
            EXPECT_TRUE(names_in(m_folder.path()).empty()); // not even a partial file
        }
    }
    // The URL reached the box whole, token and all.
    EXPECT_EQ(m_box.targets().front(), "/ok/api/v1/media/stream?path=x&token=secret");
}

TEST_F(WindowsDownload, KeepsTheEarlierCopyUntilANewOneIsComplete)
{
    auto const target = m_folder.path() / "song.mp3";
    m_box.route("/first", ScriptedAnswer { .body = "first copy" });
    m_box.route("/missing", ScriptedAnswer { .status = 404 });
    auto gate = std::make_shared<Gate>();
    m_box.route("/second", ScriptedAnswer { .body = "second copy, longer", .gate = gate, .held_after = 6 });

    ASSERT_TRUE(m_downloader.download(m_box.url("/first"), target));
    ASSERT_FALSE(m_downloader.download(m_box.url("/missing"), target));
    EXPECT_EQ(read_file(target), "first copy");

    CurlDownloader patient; // the two-hour limit: this download waits for the gate
    auto second = std::async(std::launch::async, [&] { return patient.download(m_box.url("/second"), target); });
    ASSERT_TRUE(gate->wait_for_arrival(5s));
    std::this_thread::sleep_for(50ms); // let the first bytes land in the partial file
    EXPECT_EQ(read_file(target), "first copy");
    gate->open();
    ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
    ASSERT_TRUE(second.get());
    EXPECT_EQ(read_file(target), "second copy, longer");
    EXPECT_EQ(names_in(m_folder.path()).size(), 1u);
}

TEST_F(WindowsDownload, RefusesOtherSchemesAndUnreachableFoldersWithoutAFileLeft)
{
    auto const target = m_folder.path() / "a.wav";
    auto refused = m_downloader.download("ftp://127.0.0.1/a.wav", target);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text.rfind("no se pudo descargar (", 0), 0u) << refused.error().text;
    EXPECT_TRUE(names_in(m_folder.path()).empty());

    auto no_folder = m_downloader.download(m_box.url("/a"), m_folder.path() / "missing" / "a.wav");
    ASSERT_FALSE(no_folder);
    EXPECT_EQ(no_folder.error().text.rfind("curl: ", 0), 0u) << no_folder.error().text;
    EXPECT_NE(no_folder.error().text.find("(os error 3)"), std::string::npos) << no_folder.error().text;
}

} // namespace
} // namespace velmora
