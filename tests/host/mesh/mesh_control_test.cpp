/*
 * Drives `MeshControl` against a scripted netbird client and checks the order of runs, the number
 * of polls and waits, and the text of each outcome. `Mesh` ties the pieces together: the fake
 * supplies the platform's options, the control works through that platform, and the runs end up in
 * a transcript that the tests compare. Answers are scripted by command and call number, so a
 * script has to be in place before the control is called. The service check is itself a status
 * run, which is why the polling tests expect one status run more than there are polls.
 */
#include "mesh/mesh_control.h"

#include "support/fake_netbird.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace velmora;
using namespace std::chrono_literals;
using velmora::testing::FakeAnswer;
using velmora::testing::FakeNetbird;

constexpr char const* connected_text = "Daemon status: Connected\nManagement: Connected\nSignal: Connected\n";
// The daemon line says Connected here, yet the text must read as disconnected: what counts is
// `Management: Connected` or `Connected to`, and neither occurs in it.
constexpr char const* disconnected_text = "Daemon status: Connected\nManagement: Disconnected\nSignal: Disconnected\n";
// The tests look for the first up by this whole line, so it has to carry the same address and key
// that `Mesh::up` passes.
constexpr char const* first_up = "netbird up --management-url https://mesh.example:33073 --setup-key 3F2A-KEY";

// The order of the members matters: `fake` is built first because its options make the platform,
// and `control` last because it is handed the dereferenced platform. Destruction runs the other
// way round.
struct Mesh {
    explicit Mesh(FakeNetbird::Placement placement = FakeNetbird::Placement::beside_program,
        std::chrono::milliseconds limit = 30s)
        : fake(placement)
        , platform(create_mesh_platform(fake.platform_options()))
        , control(*platform, limit)
    {
        // Exit code 0 keeps the service check from starting the set-up, and the text keeps the
        // polls going. A test that scripts nothing more for `status` therefore runs through all
        // polls without connecting.
        fake.answer_otherwise("status", { 0, disconnected_text, "" });
    }

    Result<std::string> up() { return control.up("https://mesh.example:33073", "3F2A-KEY"); }

    // Status call n of the client, counting the service check as the first.
    void connect_at_poll(unsigned poll) { fake.answer("status", poll + 1, { 0, connected_text, "" }); }

    // How many status runs came before the first plain "up", or nothing when there was none.
    std::optional<std::size_t> status_runs_before_second_up() const
    {
        auto const lines = fake.transcript();
        // Compares whole lines, so the first up, which carries arguments, is passed over and the
        // plain one is found.
        auto const second = std::find(lines.begin(), lines.end(), "netbird up");
        if (second == lines.end())
            return std::nullopt;
        return static_cast<std::size_t>(std::count(lines.begin(), second, "netbird status"));
    }

    FakeNetbird fake;
    std::unique_ptr<MeshPlatform> platform;
    MeshControl control;
};

TEST(MeshUp, RunsTheServiceCheckThenUpWithTheArgumentsThenPolls)
{
    Mesh mesh;
    mesh.connect_at_poll(1);
    auto const result = mesh.up();
    ASSERT_TRUE(result.ok()) << result.error().text;
    EXPECT_EQ(result.value(), "conectado");
    // Comparing the whole transcript also shows that no set-up step, wait or second up is run when
    // the first poll connects.
    EXPECT_EQ(mesh.fake.transcript(), (std::vector<std::string> { "netbird status", first_up, "netbird status" }));
}

// Polls 1 and 2 run back to back and polls 3 to 15 each follow a wait, which gives 13 waits. The
// plain up comes next, poll 16 follows it without a wait, and polls 17 to 22 add 6 more. A full
// run thus has 19 waits and 1 + 15 + 7 = 23 status runs.
TEST(MeshUp, PollsFifteenTimesThenUpOnceMoreThenSevenTimes)
{
    struct Case {
        unsigned connected_at; // 0: never
        std::size_t status_runs; // the service check included
        std::size_t sleeps;
        // 16 is the service check plus the first 15 polls; no value means that the plain up was
        // not run.
        std::optional<std::size_t> status_runs_before_second_up;
    };
    for (auto const& c : {
             Case { 1, 2, 0, std::nullopt },
             Case { 2, 3, 0, std::nullopt }, // the first two polls come back to back
             Case { 14, 15, 12, std::nullopt },
             Case { 15, 16, 13, std::nullopt },
             Case { 16, 17, 13, 16 },
             Case { 22, 23, 19, 16 },
             Case { 0, 23, 19, 16 },
         }) {
        SCOPED_TRACE("connected at poll " + std::to_string(c.connected_at));
        Mesh mesh;
        // The first up exits with 1 and the polls go on all the same: a later connection still
        // gives success, and this error text is the reply when none comes.
        mesh.fake.answer("up", 1, { 1, "", "login failed: invalid setup key\n" });
        if (c.connected_at > 0)
            mesh.connect_at_poll(c.connected_at);
        auto const result = mesh.up();

        EXPECT_EQ(mesh.fake.count("netbird status"), c.status_runs);
        EXPECT_EQ(mesh.fake.count("sleep 2"), c.sleeps);
        EXPECT_EQ(mesh.fake.count(first_up), 1u);
        EXPECT_EQ(mesh.status_runs_before_second_up(), c.status_runs_before_second_up);
        if (c.connected_at > 0) {
            ASSERT_TRUE(result.ok()) << result.error().text;
            EXPECT_EQ(result.value(), "conectado");
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().text, "login failed: invalid setup key");
        }
    }
}

// The reply is taken from the first up's standard error even though that up exits with 0. Unicode
// spaces such as U+00A0, U+3000 and U+2028 are trimmed at the ends while the inner space stays,
// text that is blank after trimming gives way to `mesh_up_timeout`, and a byte that is not valid
// UTF-8 becomes U+FFFD.
TEST(MeshUp, NeverConnectedRepliesTheFirstUpsTrimmedErrorOrTheTimeoutText)
{
    struct Case {
        std::string first_error;
        std::string text;
    };
    for (auto const& c : {
             Case { " \n\tmanagement unreachable\r\n", "management unreachable" },
             Case { "\u00A0\u3000error: a b\u2028", "error: a b" },
             Case { " \n\t\u00A0", mesh_up_timeout },
             Case { "", mesh_up_timeout },
             Case { "bad \xFF byte\n", "bad \uFFFD byte" },
         }) {
        Mesh mesh;
        mesh.fake.answer("up", 1, { 0, "", c.first_error });
        // Fails with a different text, so that a reply taken from the second up would show.
        mesh.fake.answer("up", 2, { 1, "", "the second up's own error\n" });
        auto const result = mesh.up();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text, c.text);
    }
}

// There is one round here and no second up. The service check and 10 polls make 11 status runs;
// polls 1 and 2 come back to back, and polls 3 to 10 each follow a wait, which makes 8.
TEST(MeshReconnect, PollsTenTimesWithEightWaits)
{
    struct Case {
        unsigned connected_at; // 0: never
        std::size_t status_runs;
        std::size_t sleeps;
    };
    for (auto const& c : { Case { 1, 2, 0 }, Case { 2, 3, 0 }, Case { 10, 11, 8 }, Case { 0, 11, 8 } }) {
        SCOPED_TRACE("connected at poll " + std::to_string(c.connected_at));
        Mesh mesh;
        mesh.fake.answer("up", 1, { 1, "", "  daemon is not running\n" });
        if (c.connected_at > 0)
            mesh.connect_at_poll(c.connected_at);
        auto const result = mesh.control.reconnect();
        EXPECT_EQ(mesh.fake.count("netbird status"), c.status_runs);
        EXPECT_EQ(mesh.fake.count("sleep 2"), c.sleeps);
        EXPECT_EQ(mesh.fake.count("netbird up"), 1u);
        if (c.connected_at > 0) {
            ASSERT_TRUE(result.ok()) << result.error().text;
            EXPECT_EQ(result.value(), "conectado");
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().text, "daemon is not running");
        }
    }
}

// Where `up` puts `mesh_up_timeout` in place of a blank error, `reconnect` hands back the trimmed
// error even when nothing is left of it.
TEST(MeshReconnect, NeverConnectedWithASilentClientRepliesTheEmptyText)
{
    Mesh mesh;
    mesh.fake.answer_otherwise("up", { 0, "", " \n" });
    auto const result = mesh.control.reconnect();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, "");
}

// The texts are searched for in standard output with letter case respected, and may stand in the
// middle of a line: `2/3 Connected to 2 peers` matches, `connected to` does not.
TEST(NetbirdIsConnected, ReadsTheTwoExactTextsWhateverTheExitCode)
{
    struct Case {
        FakeAnswer status;
        bool connected;
    };
    for (auto const& c : {
             Case { { 0, connected_text, "" }, true },
             Case { { 0, "Peers count: 2/3 Connected to 2 peers\n", "" }, true },
             Case { { 1, "Management: Connected\n", "" }, true },
             Case { { 0, "management: connected\nconnected to\n", "" }, false },
             Case { { 0, disconnected_text, "Management: Connected" }, false }, // standard error is not read
             Case { { 0, "", "" }, false }, Case { { 0, "", "", true }, false }, // hangs: killed, counts as not started
         }) {
        // A hanging client is given up when the limit runs out, so one second keeps that case
        // short.
        Mesh mesh(FakeNetbird::Placement::beside_program, 1s);
        mesh.fake.answer_otherwise("status", c.status);
        EXPECT_EQ(mesh.control.netbird_is_connected(mesh.fake.client_path()), c.connected) << c.status.out;
    }

    // A client that cannot be started reads as not connected; there is no separate error.
    Mesh nowhere(FakeNetbird::Placement::nowhere);
    EXPECT_FALSE(nowhere.control.netbird_is_connected("netbird"));
}

// `up` has a prefix of its own and the other three commands share one. Starts that fail leave no
// line in the transcript, so what remains there is the elevated install and start of `up` and then
// of `reconnect`; `status` and `down` do no set-up.
TEST(MeshCommands, StartFailuresGiveEachCommandsPrefixAndTheSystemText)
{
    Mesh mesh(FakeNetbird::Placement::nowhere);
    auto const up = mesh.up();
    auto const reconnect = mesh.control.reconnect();
    auto const status = mesh.control.status();
    auto const down = mesh.control.down();
    ASSERT_FALSE(up.ok());
    EXPECT_EQ(up.error().text, "no pude ejecutar netbird: program not found");
    ASSERT_FALSE(reconnect.ok());
    EXPECT_EQ(reconnect.error().text, "netbird no disponible: program not found");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().text, "netbird no disponible: program not found");
    ASSERT_FALSE(down.ok());
    EXPECT_EQ(down.error().text, "netbird no disponible: program not found");
    // With no client, `mesh_up` and `mesh_reconnect` still try the set-up with the bare name first.
    EXPECT_EQ(mesh.fake.transcript(),
        (std::vector<std::string> { "elevated netbird service install", "elevated netbird service start",
            "elevated netbird service install", "elevated netbird service start" }));
}

// A client that outlasts the limit gives the same prefixes as a missing one, with
// `process_timeout_text` in place of the system's text.
TEST(MeshCommands, AClientThatDoesNotAnswerCountsAsNotStarted)
{
    Mesh mesh(FakeNetbird::Placement::beside_program, 500ms);
    mesh.fake.answer_otherwise("up", { 0, "", "", true });
    mesh.fake.answer_otherwise("down", { 0, "", "", true });
    // `up` spends status call 1 on its service check and stops at the hanging up without polling,
    // which leaves call 2 for `status()`. If `up` went on to poll, it would use up this answer and
    // the check on `status()` would fail.
    mesh.fake.answer("status", 2, { 0, "", "", true });

    auto const up = mesh.up();
    ASSERT_FALSE(up.ok());
    EXPECT_EQ(up.error().text, std::string("no pude ejecutar netbird: ") + process_timeout_text);
    // The secrets go on the client's command line only, never into a text of ours.
    EXPECT_EQ(up.error().text.find("3F2A-KEY"), std::string::npos);
    EXPECT_EQ(up.error().text.find("mesh.example"), std::string::npos);

    auto const status = mesh.control.status(); // status call 2 hangs
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().text, std::string("netbird no disponible: ") + process_timeout_text);
    // Its status run gets the default answer again, so the service check passes and it is the up
    // that hangs.
    auto const reconnect = mesh.control.reconnect();
    ASSERT_FALSE(reconnect.ok());
    EXPECT_EQ(reconnect.error().text, std::string("netbird no disponible: ") + process_timeout_text);
    auto const down = mesh.control.down();
    ASSERT_FALSE(down.ok());
    EXPECT_EQ(down.error().text, std::string("netbird no disponible: ") + process_timeout_text);
}

// A client that has run counts as an answer: `status` returns its standard output and `down`
// succeeds, although the scripted exit codes are 4 and 1.
TEST(MeshStatusAndDown, AnswerWhateverTheClientsExitCode)
{
    Mesh mesh;
    std::string const text = "  Daemon status: NeedsLogin\n\nRun UP command to log in\n";
    mesh.fake.answer_otherwise("status", { 4, text, "some warning\n" });
    mesh.fake.answer_otherwise("down", { 1, "", "not connected\n" });

    auto const status = mesh.control.status();
    ASSERT_TRUE(status.ok()) << status.error().text;
    EXPECT_EQ(status.value(), text); // not trimmed, standard error dropped
    auto const down = mesh.control.down();
    EXPECT_TRUE(down.ok());
    // Neither checks the service.
    EXPECT_EQ(mesh.fake.transcript(), (std::vector<std::string> { "netbird status", "netbird down" }));
}

// The exit code of the status run decides, not its text: a disconnected client that exits with 0
// needs no set-up. An install that exits with 1 does not keep the start from being run, while 126
// and 127 end the set-up after the install.
TEST(EnsureNetbirdService, SetsTheServiceUpWhenStatusFailsAndStopsAtARefusal)
{
    struct Case {
        char const* name;
        FakeAnswer status;
        std::uint32_t elevation_exit;
        std::size_t elevated_steps; // of install, start
    };
    for (auto const& c : {
             Case { "status answers", { 0, disconnected_text, "" }, 0, 0 },
             Case { "status fails", { 1, "", "daemon not running" }, 0, 2 },
             Case { "install fails", { 3, "", "" }, 1, 2 },
             Case { "user says no", { 1, "", "" }, 126, 1 },
             Case { "not authorised", { 1, "", "" }, 127, 1 },
         }) {
        Mesh mesh;
        mesh.fake.answer("status", 1, c.status);
        mesh.fake.set_elevation_exit_code(c.elevation_exit);
        auto const client = mesh.fake.client_path();
        mesh.control.ensure_netbird_service(client);

        // The fake logs its own runs as `netbird` even when started by its full path, while the
        // elevated lines show the path that was passed on.
        std::vector<std::string> expected { "netbird status", "elevated " + client + " service install",
            "elevated " + client + " service start" };
        // Cuts the full sequence down to the status run plus the elevated steps of the case: 2
        // steps keep all three lines, 1 drops the start, 0 leaves the status run alone.
        expected.resize(1 + c.elevated_steps);
        EXPECT_EQ(mesh.fake.transcript(), expected) << c.name;
    }
}

// Runs the platform's real elevation code against a fake `pkexec`. The control is given the bare
// name, yet the command line must hold the full path found in the search folder. When the install
// run exits with 126, the start is not tried.
TEST(EnsureNetbirdService, ElevatesThroughPkexecWithTheClientsFullPath)
{
    struct Case {
        std::uint32_t pkexec_exit;
        std::size_t runs;
    };
    for (auto const& c : { Case { 0, 2 }, Case { 126, 1 } }) {
        FakeNetbird fake(FakeNetbird::Placement::on_search_path);
        fake.install_fake_pkexec(c.pkexec_exit);
        fake.answer("status", 1, { 1, "", "" });
        auto options = fake.platform_options();
        options.elevate = nullptr; // the platform's own
        auto const platform = create_mesh_platform(options);
        MeshControl control(*platform, 30s);
        control.ensure_netbird_service("netbird");

        auto const client = (fake.search_folder() / "netbird").string();
        std::vector<std::string> expected { "netbird status",
            "pkexec --disable-internal-agent " + client + " service install",
            "pkexec --disable-internal-agent " + client + " service start" };
        expected.resize(1 + c.runs);
        EXPECT_EQ(fake.transcript(), expected) << "pkexec exits " << c.pkexec_exit;
    }
}

TEST(LocateNetbird, UsesTheClientBesideTheProgramElseTheBareName)
{
    Mesh beside;
    EXPECT_EQ(beside.control.locate_netbird(), beside.fake.client_path());

    Mesh on_path(FakeNetbird::Placement::on_search_path);
    EXPECT_EQ(on_path.control.locate_netbird(), "netbird");
    // Call 1 fails the service check and so triggers the set-up, and `connect_at_poll(1)` scripts
    // call 2. The service is not checked again after the set-up, so call 2 is already the first
    // poll.
    on_path.fake.answer("status", 1, { 1, "", "" });
    on_path.connect_at_poll(1);
    auto const result = on_path.up();
    ASSERT_TRUE(result.ok()) << result.error().text;
    EXPECT_EQ(on_path.fake.transcript(),
        (std::vector<std::string> { "netbird status", "elevated netbird service install",
            "elevated netbird service start", first_up, "netbird status" }));
}

} // namespace
