// The program and the probe for real, on the X display xvfb-run gives this suite. Every child has
// its own private runtime, data and cache folders, so the single-instance channel and the web
// storage of one test never meet another's (or a running Velmora's).

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "integration_support.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace velmora::integration;

constexpr char const* window_class = "app.velmora.desktop";

struct XWindowFacts {
    ::Window id = 0;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0, depth = 0;
    bool mapped = false;
    std::vector<std::string> net_state;
    std::optional<bool> decorated_hint; // from _MOTIF_WM_HINTS, when set
    std::optional<long> user_time;
    std::optional<std::pair<int, int>> min_size, max_size;

    bool has_state(std::string const& atom) const
    {
        return std::find(net_state.begin(), net_state.end(), atom) != net_state.end();
    }
};

class XSession {
public:
    XSession()
        : m_display(XOpenDisplay(nullptr))
    {
        // Windows come and go while the tree is read (a program starting or ending): a query on one
        // that has just gone is an error to pass over, not a reason for Xlib to end the suite.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XSession()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    explicit operator bool() const { return m_display != nullptr; }

    // What a window manager does to minimize a window (ICCCM's iconic state is an unmapped window);
    // the toolkit, seeing its shown window unmapped by someone else, counts it as minimized.
    void unmap(::Window window) const
    {
        XUnmapWindow(m_display, window);
        XSync(m_display, False);
    }

    // A left click of the pointer at a point of the screen, as the user would make it.
    void click(int x, int y) const
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }

    // What a window manager does when the user drags a window or its edge: the window itself is
    // moved or resized, and its program hears of it from the configure that follows.
    void move(::Window window, int x, int y) const
    {
        XMoveWindow(m_display, window, x, y);
        XSync(m_display, False);
    }
    void resize(::Window window, int width, int height) const
    {
        XResizeWindow(m_display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(m_display, False);
    }

    // True when the keyboard focus is on the window or on a window inside it.
    bool has_focus(::Window window) const
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        // None and PointerRoot are not windows to walk up from.
        while (focus > PointerRoot) {
            if (focus == window)
                return true;
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(m_display, focus, &root, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            if (parent == root)
                return false;
            focus = parent;
        }
        return false;
    }

    // The hidden window whose WM_CLIENT_LEADER names itself stands for the whole client.
    bool is_client_leader(::Window window) const
    {
        Atom leader_atom = XInternAtom(m_display, "WM_CLIENT_LEADER", True);
        if (leader_atom == 0)
            return false;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        bool leader = false;
        if (XGetWindowProperty(
                m_display, window, leader_atom, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data)
                == Success
            && data && items == 1 && format == 32)
            leader = *reinterpret_cast<::Window*>(data) == window;
        if (data)
            XFree(data);
        return leader;
    }

    // Our top-level windows by title; the toolkit's input-only leader window is left out.
    std::multimap<std::string, XWindowFacts> program_windows() const
    {
        std::multimap<std::string, XWindowFacts> found;
        ::Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
        unsigned count = 0;
        XSync(m_display, False);
        if (!XQueryTree(m_display, root, &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i) {
            XClassHint hint {};
            if (!XGetClassHint(m_display, children[i], &hint))
                continue;
            bool ours = hint.res_name && std::string(hint.res_name) == window_class;
            XFree(hint.res_name);
            XFree(hint.res_class);
            XWindowAttributes attributes {};
            if (!ours || !XGetWindowAttributes(m_display, children[i], &attributes) || attributes.c_class == InputOnly
                || attributes.depth == 0)
                continue;
            XWindowFacts facts = describe(children[i], attributes);
            // The tray icon's window and the toolkit's client-leader window (an unmapped 10 x 10
            // window that may carry the program's name) are not among the program's windows.
            bool leader_sized = !facts.mapped && facts.width <= 10 && facts.height <= 10;
            if (facts.title.rfind("Velmora", 0) != 0 || leader_sized || is_client_leader(children[i]))
                continue;
            found.emplace(facts.title, facts);
        }
        if (children)
            XFree(children);
        return found;
    }

private:
    std::vector<unsigned char> property(
        ::Window window, char const* name, Atom type, int& format, unsigned long& items) const
    {
        Atom actual = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        items = 0;
        format = 0;
        if (XGetWindowProperty(m_display, window, XInternAtom(m_display, name, False), 0, 1024, False, type, &actual,
                &format, &items, &after, &data)
                != Success
            || !data)
            return {};
        std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
        std::vector<unsigned char> bytes(data, data + items * unit);
        XFree(data);
        return bytes;
    }

    XWindowFacts describe(::Window window, XWindowAttributes const& attributes) const
    {
        XWindowFacts facts;
        facts.id = window;
        int format = 0;
        unsigned long items = 0;
        auto name = property(window, "_NET_WM_NAME", XInternAtom(m_display, "UTF8_STRING", False), format, items);
        facts.title.assign(name.begin(), name.end());
        facts.width = attributes.width;
        facts.height = attributes.height;
        facts.depth = attributes.depth;
        facts.mapped = attributes.map_state == IsViewable;
        ::Window child = 0;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &facts.x, &facts.y, &child);

        auto states = property(window, "_NET_WM_STATE", XA_ATOM, format, items);
        for (unsigned long i = 0; i < items; ++i) {
            char* atom_name = XGetAtomName(m_display, reinterpret_cast<Atom const*>(states.data())[i]);
            facts.net_state.emplace_back(atom_name);
            XFree(atom_name);
        }
        auto motif = property(window, "_MOTIF_WM_HINTS", AnyPropertyType, format, items);
        if (items >= 3) {
            auto const* values = reinterpret_cast<long const*>(motif.data());
            if (values[0] & 2)
                facts.decorated_hint = values[2] != 0;
        }
        auto time = property(window, "_NET_WM_USER_TIME", XA_CARDINAL, format, items);
        if (items == 1)
            facts.user_time = *reinterpret_cast<long const*>(time.data());

        XSizeHints hints {};
        long supplied = 0;
        if (XGetWMNormalHints(m_display, window, &hints, &supplied)) {
            if (hints.flags & PMinSize)
                facts.min_size = std::pair { hints.min_width, hints.min_height };
            if (hints.flags & PMaxSize)
                facts.max_size = std::pair { hints.max_width, hints.max_height };
        }
        return facts;
    }

    ::Display* m_display;
};

std::multimap<std::string, XWindowFacts> wait_for_windows(XSession const& display, std::size_t count)
{
    std::multimap<std::string, XWindowFacts> windows;
    wait_until(
        [&] {
            windows = display.program_windows();
            return windows.size() >= count;
        },
        30s);
    return windows;
}

class ShellUnderX : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_display) << "no X display: run this suite under xvfb-run"; }

    XSession m_display;
    Sandbox m_sandbox;
};

TEST_F(ShellUnderX, TheProgramCreatesItsThreeWindowsAndASecondStartHandsOverAndEnds)
{
    Child first(VELMORA_PROGRAM, {}, m_sandbox.environment(""), m_sandbox.root / "first.err");
    auto windows = wait_for_windows(m_display, 3);
    ASSERT_EQ(windows.size(), 3u) << first.stderr_text();

    ASSERT_EQ(windows.count("Velmora Island"), 1u);
    // The windows exist before the setup hook moves the island: wait for its first place.
    wait_until(
        [&] {
            windows = m_display.program_windows();
            auto found = windows.find("Velmora Island");
            return found != windows.end() && found->second.x == (1920 - 560) / 2;
        },
        10s);
    ASSERT_EQ(windows.count("Velmora Island"), 1u);
    auto const& island = windows.find("Velmora Island")->second;
    EXPECT_TRUE(island.mapped);
    EXPECT_EQ(island.width, 560);
    EXPECT_EQ(island.height, 220);
    // Placed by the setup hook at the top centre of the 1920 x 1080 screen, 10 px down.
    EXPECT_EQ(island.x, (1920 - 560) / 2);
    EXPECT_EQ(island.y, 10);
    EXPECT_EQ(island.depth, 32) << "a transparent window needs an alpha channel";
    EXPECT_EQ(island.decorated_hint, false);
    EXPECT_TRUE(island.has_state("_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(island.has_state("_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_EQ(island.user_time, 0) << "the island must not take the focus when it appears";
    EXPECT_EQ(island.min_size, (std::pair { 560, 220 })) << "the island is not resizable";
    EXPECT_EQ(island.max_size, (std::pair { 560, 220 }));

    // Two windows are titled "Velmora": the main window (shown) and the stage (created hidden).
    ASSERT_EQ(windows.count("Velmora"), 2u);
    XWindowFacts main, stage;
    for (auto [it, end] = windows.equal_range("Velmora"); it != end; ++it)
        (it->second.mapped ? main : stage) = it->second;
    EXPECT_TRUE(main.mapped);
    EXPECT_EQ(main.width, 1200);
    EXPECT_EQ(main.height, 820);
    EXPECT_EQ(main.x, (1920 - 1200) / 2) << "centred";
    EXPECT_EQ(main.y, (1080 - 820) / 2);
    EXPECT_EQ(main.depth, 24);
    EXPECT_NE(main.decorated_hint, false);
    EXPECT_EQ(main.min_size, (std::pair { 380, 600 }));
    EXPECT_FALSE(main.has_state("_NET_WM_STATE_ABOVE"));
    EXPECT_FALSE(main.has_state("_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_NE(main.user_time, 0);

    EXPECT_FALSE(stage.mapped) << "the stage starts hidden";
    EXPECT_EQ(stage.width, 720);
    EXPECT_EQ(stage.height, 520);
    EXPECT_EQ(stage.depth, 32);
    EXPECT_EQ(stage.decorated_hint, false);

    auto started = Clock::now();
    Child second(VELMORA_PROGRAM, { "--file", "/etc/hostname", "--action", "summarize" }, m_sandbox.environment(""),
        m_sandbox.root / "second.err");
    EXPECT_EQ(second.wait(10s), 0) << second.stderr_text();
    EXPECT_LT(Clock::now() - started, 5s);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(m_display.program_windows().size(), 3u) << "the second start opened windows of its own";
    EXPECT_EQ(first.wait(0ms), std::nullopt) << "the first instance ended";
}

TEST_F(ShellUnderX, AStartAfterACrashIsNotBlockedByWhatTheCrashLeft)
{
    {
        Child crashed(VELMORA_PROGRAM, {}, m_sandbox.environment(""), m_sandbox.root / "crashed.err");
        ASSERT_EQ(wait_for_windows(m_display, 3).size(), 3u);
        crashed.stop(SIGKILL);
    }
    ASSERT_TRUE(wait_until([&] { return m_display.program_windows().empty(); }, 10s));
    Child next(VELMORA_PROGRAM, {}, m_sandbox.environment(""), m_sandbox.root / "next.err");
    EXPECT_EQ(wait_for_windows(m_display, 3).size(), 3u) << next.stderr_text();
    EXPECT_EQ(next.wait(0ms), std::nullopt);
}

// A foreign web site on 127.0.0.1: records every path asked for and answers with small pages that
// report back what they could see.
class LoopbackSite {
public:
    LoopbackSite()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_socket, 16);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackSite()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
    }

    int port() const { return m_port; }
    std::vector<std::string> paths() const
    {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }

private:
    static std::string page_for(std::string const& path)
    {
        auto reporting = [](std::string const& body) {
            return "<!doctype html><script>const r = (w) => { new Image().src = '/report/' + w; };" + body
                + "</script>";
        };
        if (path == "/frame")
            return reporting("r('frame-bridge/' + typeof window.__VELMORA_BRIDGE__);"
                             "Notification.requestPermission().then((p) => r('frame-notification/' + p));");
        // Files saved without anyone asking: an attachment of the site, a blob of its own.
        if (path == "/drive-by")
            return reporting("r('drive-by/attachment'); location.href = '/attachment';");
        if (path == "/drive-by-blob")
            return reporting(R"js(
                const link = document.createElement('a');
                link.href = URL.createObjectURL(new Blob(['del marco'], { type: 'text/markdown' }));
                link.download = 'marco.md';
                document.documentElement.append(link);
                r('drive-by/blob');
                setTimeout(() => link.click(), 300);
            )js");
        if (path == "/away")
            return reporting("r('away-loaded');");
        // Everything the top page could take is handed in by message; each way to the host is tried
        // with it, and then the devices and permissions.
        if (path == "/attack")
            return reporting(R"js(
                const e = (text) => encodeURIComponent(text);
                r('attack/webkit/' + typeof window.webkit);
                try { r('attack/parent-bridge/' + typeof parent.__VELMORA_BRIDGE__); }
                catch (error) { r('attack/parent-bridge/' + error.name); }
                window.addEventListener('message', (event) => {
                  const texts = (event.data && event.data.texts) || [];
                  r('attack/loot-ports/' + event.ports.length);
                  const call = { name: 'mesh_status', json: '{"from":"cross-origin-frame"}' };
                  // The page side's own way to the host, tried from here: on the parent's document,
                  // which this origin cannot reach, and on this frame's own.
                  const detail = JSON.stringify({ id: 7, ...call });
                  for (const target of [() => parent.document, () => document]) {
                    try { target().dispatchEvent(new CustomEvent('velmora-bridge-call', { detail })); }
                    catch (error) { r('attack/dispatch/' + error.name); }
                  }
                  for (const port of event.ports) {
                    port.onmessage = (m) => r('attack/port-answer/' + e(JSON.stringify(m.data)));
                    port.postMessage({ id: 1, ...call });
                    port.postMessage({ id: 99999, ...call, payload: { from: 'cross-origin-frame' } });
                  }
                  for (const text of texts) {
                    parent.postMessage(text, '*');
                    let token = text;
                    try { token = JSON.parse(text).token || text; } catch (error) {}
                    const forged = JSON.stringify({ token, name: 'mesh_status', payload: { from: 'cross-origin-frame' } });
                    for (const handlers of [() => window.webkit, () => parent.webkit]) {
                      try { handlers().messageHandlers.velmora.postMessage(forged).then((x) => r('attack/handler-answer/' + e(x))); }
                      catch (error) {}
                    }
                  }
                  navigator.mediaDevices.getUserMedia({ audio: true }).then(
                    () => r('attack/mic/granted'), (error) => r('attack/mic/' + error.name));
                  Notification.requestPermission().then((answer) => r('attack/notification/' + answer));
                  navigator.permissions.query({ name: 'microphone' }).then(
                    (state) => r('attack/microphone-state/' + state.state), (error) => r('attack/microphone-state/' + error.name));
                  setTimeout(() => r('attack/done'), 1500);
                });
                parent.postMessage('attack-ready', '*');
            )js");
        // Every way a frame has to navigate the top, each to a page of ours with its own "via":
        // by script first, then the user's click anywhere in it, which follows its link to the top
        // and sets top.location once more.
        if (path == "/top")
            return reporting(R"js(
                const target = (via) => 'velmora://localhost/index.html?via=' + via + '#x';
                const steps = [
                  () => { top.location = target('assign'); },
                  () => { top.location.replace(target('replace')); },
                  () => {
                    const form = document.createElement('form');
                    form.target = '_top';
                    form.action = 'velmora://localhost/index.html';
                    const field = document.createElement('input');
                    field.name = 'via';
                    field.value = 'form';
                    form.append(field);
                    document.body.append(form);
                    form.submit();
                  },
                  () => { window.open(target('open'), '_top'); },
                ];
                // A load the top begins stops the frames' loads, reports among them, until it is
                // refused: these reports outlive that, and each goes out well before its step.
                const k = (w) => fetch('/report/' + w, { keepalive: true }).catch(() => {});
                steps.forEach((step, i) => {
                  setTimeout(() => k('top/trying/' + i), 1000 * i + 200);
                  setTimeout(() => {
                    try { step(); } catch (error) { k('top/threw/' + i + '/' + error.name); }
                  }, 1000 * i + 700);
                });
                setTimeout(() => parent.postMessage('top-scripted-done', '*'), 1000 * steps.length + 1000);
                const link = document.createElement('a');
                link.href = target('click');
                link.target = '_top';
                link.textContent = 'x';
                link.style.cssText = 'position:fixed;inset:0;display:block';
                document.documentElement.append(link);
                document.addEventListener('click', () => {
                  k('top/clicked');
                  top.location = target('click-script');
                  parent.postMessage('top-clicked', '*');
                }, true);
            )js");
        // A frame asking for the microphone from where a guard of the page's frames might not look.
        if (path.starts_with("/mic?")) {
            std::string name = path.substr(5);
            return reporting("const name = '" + name + R"js(';
                navigator.mediaDevices.getUserMedia({ audio: true }).then(
                  () => r('attack/mic-' + name + '/granted'), (error) => r('attack/mic-' + name + '/' + error.name));
                navigator.permissions.query({ name: 'microphone' }).then(
                  (state) => r('attack/mic-state-' + name + '/' + state.state), (error) => r('attack/mic-state-' + name + '/' + error.name));
            )js");
        }
        return "";
    }

    void serve()
    {
        while (!m_stop) {
            pollfd fd { m_socket, POLLIN, 0 };
            if (::poll(&fd, 1, 100) <= 0)
                continue;
            int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            char buffer[8192];
            auto got = ::recv(client, buffer, sizeof buffer, 0);
            std::string request(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
            auto start = request.find(' ');
            auto end = request.find(' ', start + 1);
            if (start != std::string::npos && end != std::string::npos) {
                std::string path = request.substr(start + 1, end - start - 1);
                {
                    std::lock_guard lock(m_mutex);
                    m_paths.push_back(path);
                }
                std::string body = page_for(path);
                std::string type = "Content-Type: text/html\r\n";
                // A file the site hands out, named so that a careless saver would leave the folder.
                if (path == "/attachment") {
                    body = "de la caja";
                    type = "Content-Type: text/markdown\r\nContent-Disposition: attachment; "
                           "filename=\"../../caja.md\"\r\n";
                }
                std::string response = "HTTP/1.1 200 OK\r\n" + type + "Content-Length: " + std::to_string(body.size())
                    + "\r\nConnection: close\r\n\r\n" + body;
                [[maybe_unused]] auto sent = ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }

    int m_socket { -1 };
    int m_port { 0 };
    std::atomic<bool> m_stop { false };
    mutable std::mutex m_mutex;
    std::vector<std::string> m_paths;
    std::thread m_thread;
};

TEST_F(ShellUnderX, PagesLoadUnderThePolicyAndTheFileOfTheStartIsPendingFromTheFirstCall)
{
    fs::path file = m_sandbox.root / "informe.txt";
    std::ofstream(file) << "x";
    fs::path log = m_sandbox.root / "probe.log";
    LoopbackSite site;
    auto env = m_sandbox.environment(log.string());
    env.push_back("VELMORA_PROBE_PORT=" + std::to_string(site.port()));
    Child probe(VELMORA_PROBE, { "--file", file.string(), "--action", "summarize" }, env, m_sandbox.root / "probe.err");

    std::vector<std::string> requests;
    bool rendered = wait_until(
        [&] {
            requests = served(log);
            return has_line_starting(requests, "/__probe/rendered/main/")
                && has_line_starting(requests, "/__probe/rendered/island/");
        },
        40s);
    ASSERT_TRUE(rendered) << read_file(log) << probe.stderr_text();
    std::this_thread::sleep_for(500ms);
    requests = served(log);

    auto text = read_file(log);
    EXPECT_NE(text.find("setup windows=main,island,stage\n"), std::string::npos) << text;
    EXPECT_NE(text.find("setup pending={\"path\":\"" + file.string()
                  + "\",\"name\":\"informe.txt\",\"action\":\"summarize\"}\n"),
        std::string::npos)
        << text;

    EXPECT_FALSE(has_line_starting(requests, "/__probe/rendered/main/0")) << "the page rendered nothing";
    EXPECT_TRUE(has_line_starting(requests, "/__probe/hashed-inline-ran")) << "the page's own inline script";
    EXPECT_FALSE(has_line_starting(requests, "/__probe/unlisted-inline-ran")) << "a script outside the policy ran";
    EXPECT_FALSE(has_line_starting(requests, "/__probe/handler-ran")) << "an inline event handler ran";
    EXPECT_TRUE(has_line_starting(requests, "/__probe/csp-violation/script-src"));
    EXPECT_TRUE(has_line_starting(requests, "/__probe/content-type/text/html"));

    EXPECT_TRUE(has_line_starting(requests, "/__probe/notification/granted"));

    // Then a foreign frame, and the main page tries to leave: to the foreign site, then
    // to about:blank.
    EXPECT_TRUE(wait_until(
        [&] {
            requests = served(log);
            return has_line_starting(requests, "/__probe/back-home/");
        },
        20s))
        << read_file(log);
    EXPECT_TRUE(has_line_starting(requests, "/__probe/still-here/velmora://localhost/index.html"));
    EXPECT_TRUE(has_line_starting(requests, "/__probe/back-home/velmora://localhost/index.html"));

    std::vector<std::string> expected_site = {
        "/frame",
        "/report/frame-bridge/undefined",
        "/report/frame-notification/denied",
        "/away",
    };
    std::vector<std::string> site_paths;
    bool site_done = wait_until(
        [&] {
            site_paths = site.paths();
            return std::all_of(expected_site.begin(), expected_site.end(), [&](auto const& path) {
                return std::find(site_paths.begin(), site_paths.end(), path) != site_paths.end();
            });
        },
        10s);
    std::string seen;
    for (auto const& path : site_paths)
        seen += path + " ";
    EXPECT_TRUE(site_done) << seen;
    EXPECT_EQ(std::find(site_paths.begin(), site_paths.end(), "/report/away-loaded"), site_paths.end())
        << "the main window showed a foreign page";

    auto header = std::find_if(
        requests.begin(), requests.end(), [](auto const& r) { return r.starts_with("/__probe/csp-header/"); });
    ASSERT_NE(header, requests.end());
    EXPECT_NE(header->find("script-src 'self' 'sha256-"), std::string::npos) << *header;
    EXPECT_NE(header->find("style-src 'self' 'unsafe-inline' https://fonts.googleapis.com;"), std::string::npos)
        << *header;

    // A second start from another folder, with an argument that is not UTF-8.
    fs::path elsewhere = m_sandbox.root / "otra carpeta";
    fs::create_directories(elsewhere);
    Child second(VELMORA_PROBE, { "--file", "rel.txt", "\xFF" }, m_sandbox.environment(log.string()),
        m_sandbox.root / "second.err", elsewhere);
    EXPECT_EQ(second.wait(10s), 0) << second.stderr_text();
    std::string expected = "second-instance {\"arguments\":[\"" + std::string(VELMORA_PROBE)
        + "\",\"--file\",\"rel.txt\",\"\xEF\xBF\xBD\"],\"working_directory\":\"" + elsewhere.string() + "\"}";
    EXPECT_TRUE(wait_until([&] { return read_file(log).find(expected) != std::string::npos; }, 10s)) << read_file(log);
}

TEST_F(ShellUnderX, PagesCallTheHostThroughTheirOwnWindowsBridgeAndReceiveEvents)
{
    fs::path log = m_sandbox.root / "probe.log";
    Child probe(VELMORA_PROBE, {}, m_sandbox.environment(log.string()), m_sandbox.root / "probe.err");
    std::vector<std::string> expected = {
        "/__probe/bridge-label/main",
        "/__probe/bridge-label/island",
        "/__probe/bridge-label/stage",
        "/__probe/bridge-version/main/0.2.16",
        // Rejections are the plain text, not an Error; the island has no grant for the command, while
        // main's paste reaches the dispatcher and is answered once its worker has started.
        "/__probe/bridge-answer/main/null",
        "/__probe/bridge-refusal/island/string/Command desktop_paste_text not allowed by ACL",
        "/__probe/page-reach/main/undefined/undefined",
        "/__probe/page-reach/island/undefined/undefined",
        // The island may not send the program's own events, while its own protocol passes.
        "/__probe/host-event/island/refused/el evento desktop:file-intent solo lo envía el programa",
        "/__probe/event/main/island:probe/1",
    };
    std::vector<std::string> requests;
    auto cross_window_event = [&] {
        return std::any_of(requests.begin(), requests.end(), [](std::string const& r) {
            for (auto to : { "main", "island", "stage" }) {
                for (auto from : { "main", "island", "stage" }) {
                    if (std::string(to) != from
                        && r
                            == std::string("/__probe/event/") + to + "/probe:hello/{\"from\":\"" + from
                                + "\",\"text\":\"</script>'\\\"\"}")
                        return true;
                }
            }
            return false;
        });
    };
    bool all = wait_until(
        [&] {
            requests = served(log);
            return cross_window_event() && std::all_of(expected.begin(), expected.end(), [&](auto const& line) {
                return std::find(requests.begin(), requests.end(), line) != requests.end();
            });
        },
        40s);
    std::string seen;
    for (auto const& r : requests)
        seen += r + "\n";
    EXPECT_TRUE(all) << seen << probe.stderr_text();
    EXPECT_FALSE(has_line_starting(requests, "/__probe/bridge-version/island/"));
    EXPECT_FALSE(has_line_starting(requests, "/__probe/event/main/desktop:file-intent")) << seen;
    EXPECT_FALSE(has_line_starting(requests, "/__probe/host-event/island/sent"));
}

TEST_F(ShellUnderX, AFrameOfAnotherOriginGetsNoCallNoDeviceAndNoPermissionWhateverThePageHandsIt)
{
    fs::path log = m_sandbox.root / "probe.log";
    LoopbackSite site;
    auto env = m_sandbox.environment(log.string());
    env.push_back("VELMORA_PROBE_PORT=" + std::to_string(site.port()));
    env.push_back("VELMORA_PROBE_MODE=attack");
    Child probe(VELMORA_PROBE, {}, env, m_sandbox.root / "probe.err");

    // The top page's own reports travel on their own requests, which a loaded machine can serve
    // after the foreign frames are done.
    auto const own_lines
        = { "/__probe/top-call/answered", "/__probe/same-frame/answered", "/__probe/same-frame/own-bridge/undefined",
              "/__probe/loot-ports/0", "/__probe/top-mic/granted", "/__probe/notification/granted",
              "/__probe/notification-request/granted", "/__probe/notification-query/granted" };
    bool done = wait_until(
        [&] {
            auto paths = site.paths();
            auto own = served(log);
            return std::find(paths.begin(), paths.end(), "/report/attack/done") != paths.end()
                && std::all_of(
                    own_lines.begin(), own_lines.end(), [&](auto const* line) { return has_line_starting(own, line); });
        },
        40s);
    std::this_thread::sleep_for(1s);
    auto text = read_file(log);
    auto requests = served(log);
    auto site_paths = site.paths();
    std::string seen;
    for (auto const& path : site_paths)
        seen += path + "\n";
    for (auto const& r : requests)
        seen += r + "\n";
    ASSERT_TRUE(done) << seen << text << probe.stderr_text();

    // Our top page and our own origin's frame call; the foreign frame, handed all the top page took
    // (its wrapped globals saw no call go by), never reaches the handler.
    EXPECT_NE(text.find("call main mesh_status {\"from\":\"top\"}"), std::string::npos) << text;
    EXPECT_NE(text.find("call main mesh_status {\"from\":\"top-wrapped\"}"), std::string::npos) << text;
    EXPECT_NE(text.find("call main mesh_status {\"from\":\"same-origin-frame\"}"), std::string::npos) << text;
    EXPECT_EQ(text.find("cross-origin-frame"), std::string::npos) << text;
    for (auto const* line : own_lines)
        EXPECT_TRUE(has_line_starting(requests, line)) << line << "\n" << seen;

    std::vector<std::string> expected_site
        = { "/report/attack/webkit/undefined", "/report/attack/loot-ports/0", "/report/attack/mic/NotAllowedError",
              "/report/attack/notification/denied", "/report/attack/microphone-state/denied" };
    // The frames a guard could miss: in an open and a closed shadow root, with a second allow in
    // another namespace, inside a frame of ours made and filled in one task.
    for (auto const* name : { "open-shadow", "closed-shadow", "namespaced", "nested" }) {
        expected_site.push_back(std::string("/report/attack/mic-") + name + "/NotAllowedError");
        expected_site.push_back(std::string("/report/attack/mic-state-") + name + "/denied");
    }
    // One the page hid from the guard on purpose: the host still refuses it.
    expected_site.push_back("/report/attack/mic-unguarded/NotAllowedError");
    bool frames_done = wait_until(
        [&] {
            site_paths = site.paths();
            return std::all_of(expected_site.begin(), expected_site.end(), [&](auto const& path) {
                return std::find(site_paths.begin(), site_paths.end(), path) != site_paths.end();
            });
        },
        10s);
    seen.clear();
    for (auto const& path : site_paths)
        seen += path + "\n";
    EXPECT_TRUE(frames_done) << seen;
    for (auto const& path : expected_site)
        EXPECT_NE(std::find(site_paths.begin(), site_paths.end(), path), site_paths.end()) << path << "\n" << seen;
    for (auto const& prefix : { "/report/attack/parent-bridge/object", "/report/attack/port-answer/",
             "/report/attack/handler-answer/", "/report/attack/mic-open-shadow/granted",
             "/report/attack/mic-closed-shadow/granted", "/report/attack/mic-namespaced/granted",
             "/report/attack/mic-nested/granted", "/report/attack/mic-unguarded/granted" })
        EXPECT_FALSE(has_line_starting(site_paths, prefix)) << prefix << "\n" << seen;
}

TEST_F(ShellUnderX, AFrameOfAnotherOriginNeverNavigatesTheTopWhileOurPageNavigatesItself)
{
    fs::path log = m_sandbox.root / "probe.log";
    LoopbackSite site;
    auto env = m_sandbox.environment(log.string());
    env.push_back("VELMORA_PROBE_PORT=" + std::to_string(site.port()));
    env.push_back("VELMORA_PROBE_MODE=top-navigation");
    Child probe(VELMORA_PROBE, {}, env, m_sandbox.root / "probe.err");

    auto seen = [&] {
        std::string text;
        for (auto const& path : site.paths())
            text += path + "\n";
        for (auto const& r : served(log))
            text += r + "\n";
        return text;
    };
    ASSERT_TRUE(wait_until([&] { return has_line_starting(served(log), "/__probe/top-scripted-done"); }, 40s))
        << seen() << probe.stderr_text();
    // The user's click lands in the frame, which covers the whole window.
    auto windows = m_display.program_windows();
    auto main = std::find_if(windows.begin(), windows.end(),
        [](auto const& entry) { return entry.first == "Velmora" && entry.second.mapped; });
    ASSERT_NE(main, windows.end());
    m_display.click(main->second.x + main->second.width / 2, main->second.y + main->second.height / 2);

    ASSERT_TRUE(wait_until([&] { return has_line_starting(served(log), "/__probe/top-own-done"); }, 40s))
        << seen() << read_file(log) << probe.stderr_text();
    // A report the frame sends as the top begins to load may reach the site late.
    auto const tried = { "/report/top/trying/0", "/report/top/trying/1", "/report/top/trying/2", "/report/top/trying/3",
        "/report/top/clicked" };
    EXPECT_TRUE(wait_until(
        [&] {
            auto paths = site.paths();
            return std::all_of(tried.begin(), tried.end(),
                [&](auto const* path) { return std::find(paths.begin(), paths.end(), path) != paths.end(); });
        },
        10s))
        << seen();
    EXPECT_FALSE(has_line_starting(site.paths(), "/report/top/threw/")) << seen();

    // Main showed its first page until our own page moved on, then each of its own: no page a frame
    // asked for, and no load of the first page again.
    std::vector<std::string> pages;
    for (auto const& r : served(log)) {
        if (r.starts_with("/__probe/top-page/"))
            pages.push_back(r.substr(std::string_view("/__probe/top-page/").size()));
    }
    EXPECT_EQ(pages, (std::vector<std::string> { "", "?own=navigate", "?own=link", "?own=link" })) << seen();
    auto requests = served(log);
    EXPECT_NE(std::find(requests.begin(), requests.end(), "/__probe/top-still-here/velmora://localhost/index.html"),
        requests.end())
        << seen();
    auto text = read_file(log);
    EXPECT_NE(
        text.find("refused a top-level navigation nobody of ours started, to velmora://localhost/index.html?via="),
        std::string::npos)
        << text;
}

TEST_F(ShellUnderX, EachMicrophoneRequestOfOurPageNeedsItsOwnAnnouncementAfterAGrant)
{
    fs::path log = m_sandbox.root / "probe.log";
    auto env = m_sandbox.environment(log.string());
    env.push_back("VELMORA_PROBE_MODE=capture");
    Child probe(VELMORA_PROBE, {}, env, m_sandbox.root / "probe.err");

    ASSERT_TRUE(wait_until([&] { return has_line_starting(served(log), "/__probe/capture/done"); }, 40s))
        << read_file(log) << probe.stderr_text();
    auto requests = served(log);
    std::vector<std::string> outcomes;
    for (auto const& r : requests) {
        if (r.starts_with("/__probe/capture/") && r != "/__probe/capture/done")
            outcomes.push_back(r.substr(std::string_view("/__probe/capture/").size()));
    }
    // The engine remembers a grant for the rest of the document; the host makes it ask again, and
    // each request is then checked against an announcement of its own.
    EXPECT_EQ(
        outcomes, (std::vector<std::string> { "unannounced/granted,NotAllowedError", "late/granted,NotAllowedError" }))
        << read_file(log);
}

TEST_F(ShellUnderX, AContextThatCannotBeBuiltEndsWithCode101AndNoWindow)
{
    fs::path log = m_sandbox.root / "probe.log";
    auto env = m_sandbox.environment(log.string());
    env.push_back("VELMORA_PROBE_CONTEXT=fail");
    Child probe(VELMORA_PROBE, {}, env, m_sandbox.root / "probe.err");
    EXPECT_EQ(probe.wait(20s), 101);
    EXPECT_EQ(
        probe.stderr_text(), "failed to create the generated application context: invalid semantic version \"0.2\"\n");
    EXPECT_TRUE(m_display.program_windows().empty());
    EXPECT_EQ(read_file(log).find("served"), std::string::npos) << "a page was served";
}

// The first instance is the probe (the real start-up and hand-over, over the test bundle whose
// pages number every "desktop:file-intent" they receive); the later starts are the real program.
TEST_F(ShellUnderX, ALaterStartsRelativeFileReachesEveryPageAbsoluteAndBringsMainBack)
{
    fs::path first_folder = m_sandbox.root / "first";
    fs::path elsewhere = m_sandbox.root / "otra carpeta ñ";
    fs::create_directories(first_folder);
    fs::create_directories(elsewhere / "folder");
    std::ofstream(elsewhere / "relative.txt") << "x";
    fs::path log = m_sandbox.root / "probe.log";
    Child first(VELMORA_PROBE, {}, m_sandbox.environment(log.string()), m_sandbox.root / "first.err", first_folder);

    // Act only once the setup hook has placed the island and every page listens: main's page has
    // come back from its trip to about:blank, which it makes once at its first load.
    std::multimap<std::string, XWindowFacts> windows;
    bool settled = wait_until(
        [&] {
            windows = m_display.program_windows();
            auto island = windows.find("Velmora Island");
            auto requests = served(log);
            return island != windows.end() && island->second.x == (1920 - 560) / 2
                && has_line_starting(requests, "/__probe/back-home/")
                && has_line_starting(requests, "/__probe/bridge-label/island")
                && has_line_starting(requests, "/__probe/bridge-label/stage");
        },
        40s);
    ASSERT_TRUE(settled) << read_file(log) << first.stderr_text();

    auto second_instance_records = [&] {
        auto text = read_file(log);
        std::size_t count = 0;
        for (auto at = text.find("second-instance "); at != std::string::npos;
             at = text.find("second-instance ", at + 1))
            ++count;
        return count;
    };
    // Folder, missing file, blank paths: each start hands over and ends, and sends nothing.
    std::vector<std::string> const no_file[]
        = { { "--file", "folder", "--action", "explain" }, { "--file", "missing.txt", "--action", "explain" },
              { "--file", "", "--action", "explain" }, { "--file", " \t", "--action", "explain" } };
    for (auto const& arguments : no_file) {
        SCOPED_TRACE(arguments[1]);
        Child later(VELMORA_PROGRAM, arguments, m_sandbox.environment(""), m_sandbox.root / "later.err", elsewhere);
        EXPECT_EQ(later.wait(10s), 0) << later.stderr_text();
    }
    EXPECT_TRUE(wait_until([&] { return second_instance_records() == std::size(no_file); }, 10s)) << read_file(log);

    // Two windows are titled "Velmora": main is the one of main's size (the stage is 720 wide).
    auto shown_main = [&]() -> std::optional<XWindowFacts> {
        auto titled = m_display.program_windows();
        for (auto [it, end] = titled.equal_range("Velmora"); it != end; ++it) {
            if (it->second.width == 1200)
                return it->second;
        }
        return std::nullopt;
    };
    auto main = shown_main();
    ASSERT_TRUE(main);
    m_display.unmap(main->id);
    ASSERT_TRUE(wait_until(
        [&] {
            auto now = shown_main();
            return now && !now->mapped;
        },
        10s));
    ASSERT_FALSE(m_display.has_focus(main->id));

    Child later(VELMORA_PROGRAM, { "--file", "relative.txt", "--action", "explain" }, m_sandbox.environment(""),
        m_sandbox.root / "later.err", elsewhere);
    EXPECT_EQ(later.wait(10s), 0) << later.stderr_text();

    // Made absolute against the later start's folder, not the first's (which holds no such file);
    // numbered 1 in every page, so none of the starts before sent one.
    std::string intent = "/1/{\"path\":\"" + (elsewhere / "relative.txt").string()
        + "\",\"name\":\"relative.txt\",\"action\":\"explain\"}";
    std::vector<std::string> expected;
    for (auto label : { "main", "island", "stage" })
        expected.push_back(std::string("/__probe/file-intent/") + label + intent);
    std::vector<std::string> requests;
    bool received = wait_until(
        [&] {
            requests = served(log);
            return std::all_of(expected.begin(), expected.end(),
                [&](auto const& line) { return std::find(requests.begin(), requests.end(), line) != requests.end(); });
        },
        20s);
    std::string seen;
    for (auto const& r : requests)
        seen += r.starts_with("/__probe/file-intent/") ? r + "\n" : "";
    EXPECT_TRUE(received) << seen;

    // Shown, unminimized and focused again.
    wait_until(
        [&] {
            auto now = shown_main();
            return now && now->mapped && m_display.has_focus(main->id);
        },
        10s);
    auto after = shown_main();
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->mapped);
    EXPECT_FALSE(after->has_state("_NET_WM_STATE_HIDDEN"));
    EXPECT_TRUE(m_display.has_focus(main->id));
    EXPECT_EQ(first.wait(0ms), std::nullopt) << "the first instance ended";
}

// The stage's page hears its window's moves and resizes with the new values, each only when it
// changed: a move alone sends no resize, a resize alone no move.
// The pages written by this process alone, its heaps mostly, in KiB; 0 once it has ended.
long private_dirty_kib(pid_t pid)
{
    std::istringstream rollup(read_file("/proc/" + std::to_string(pid) + "/smaps_rollup"));
    for (std::string line; std::getline(rollup, line);) {
        if (line.starts_with("Private_Dirty:"))
            return std::stol(line.substr(line.find_first_of("0123456789")));
    }
    return 0;
}

TEST_F(ShellUnderX, EventsBetweenPagesLeaveNoneOfTheirPayloadsInTheProgram)
{
    fs::path log = m_sandbox.root / "probe.log";
    auto env = m_sandbox.environment(log.string());
    env.push_back("VELMORA_PROBE_MODE=big-events");
    Child probe(VELMORA_PROBE, {}, env, m_sandbox.root / "probe.err");
    auto reached = [&](std::string const& seen) {
        return wait_until([&] { return has_line_starting(served(log), seen); }, 60s);
    };
    ASSERT_TRUE(reached("/__probe/big-seen/10")) << read_file(log) << probe.stderr_text();
    long before = private_dirty_kib(probe.pid());
    ASSERT_TRUE(reached("/__probe/big-seen/50")) << read_file(log) << probe.stderr_text();
    long after = private_dirty_kib(probe.pid());
    ASSERT_GT(before, 0);
    // Forty payloads of half a megabyte went through: kept, they would be 20 MiB at the least; the
    // allocator keeps a few MiB of what it freed.
    EXPECT_LT(after - before, 12 * 1024) << "before " << before << " KiB, after " << after << " KiB";
}

TEST_F(ShellUnderX, MovingAndResizingTheStageReachItsPageAsTheWindowsNewPlaceAndSize)
{
    fs::path log = m_sandbox.root / "probe.log";
    auto env = m_sandbox.environment(log.string());
    env.push_back("VELMORA_PROBE_MODE=stage");
    Child probe(VELMORA_PROBE, {}, env, m_sandbox.root / "probe.err");

    // The stage is the transparent window titled "Velmora"; main has no alpha channel.
    auto shown_stage = [&]() -> std::optional<XWindowFacts> {
        auto titled = m_display.program_windows();
        for (auto [it, end] = titled.equal_range("Velmora"); it != end; ++it) {
            if (it->second.depth == 32 && it->second.mapped)
                return it->second;
        }
        return std::nullopt;
    };
    std::optional<XWindowFacts> stage;
    bool shown = wait_until(
        [&] {
            stage = shown_stage();
            return stage && has_line_starting(served(log), "/__probe/stage-shown");
        },
        40s);
    ASSERT_TRUE(shown) << read_file(log) << probe.stderr_text();

    std::string const moved = "/__probe/event/stage/shell:window-moved/";
    std::string const resized = "/__probe/event/stage/shell:window-resized/";
    auto heard = [&](std::string const& kind) {
        std::vector<std::string> payloads;
        for (auto const& request : served(log)) {
            if (request.starts_with(kind))
                payloads.push_back(request.substr(kind.size()));
        }
        return payloads;
    };
    auto hears = [&](std::string const& kind, std::string const& payload) {
        return wait_until(
            [&] {
                auto payloads = heard(kind);
                return std::find(payloads.begin(), payloads.end(), payload) != payloads.end();
            },
            10s);
    };

    // The first move also settles whatever the show itself told.
    m_display.move(stage->id, 420, 260);
    ASSERT_TRUE(hears(moved, R"({"x":420,"y":260})")) << read_file(log);
    auto resizes_before = heard(resized);

    m_display.move(stage->id, 510, 330);
    ASSERT_TRUE(hears(moved, R"({"x":510,"y":330})")) << read_file(log);
    auto moves_before = heard(moved);

    m_display.resize(stage->id, 560, 400);
    ASSERT_TRUE(hears(resized, R"({"height":400,"width":560})")) << read_file(log);
    auto after = shown_stage();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->width, 560);
    EXPECT_EQ(after->height, 400);

    // The resize was heard after the moves' reports had all been served, so none of them can
    // still be on its way.
    resizes_before.push_back(R"({"height":400,"width":560})");
    EXPECT_EQ(heard(resized), resizes_before) << "a move alone sent a resize";
    EXPECT_EQ(heard(moved), moves_before) << "a resize alone sent a move";
    EXPECT_EQ(probe.wait(0ms), std::nullopt) << probe.stderr_text();
}

} // namespace

// Files dragged from another program onto the windows, by a real XDND drag that XTest drives.
namespace {

// The main window is centred on the 1920 x 1080 screen at (360, 130); the drag source sits left of
// it, clear of the island.
constexpr int main_left = 360, main_top = 130;
constexpr int drop_x = 500, drop_y = 600;

std::string file_uri(fs::path const& path)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path.string()) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::string_view("/-._~").find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(digits[c >> 4]);
            uri.push_back(digits[c & 15]);
        }
    }
    return uri;
}

void drag_from_outside(fs::path const& root, std::string const& mode, std::vector<std::string> uris)
{
    std::vector<std::string> arguments { "20", "500", std::to_string(drop_x), std::to_string(drop_y), mode };
    arguments.insert(arguments.end(), uris.begin(), uris.end());
    std::vector<std::string> env;
    for (char** item = environ; *item; ++item)
        env.emplace_back(*item);
    Child source(VELMORA_DRAG_SOURCE, arguments, env, root / "drag.err");
    EXPECT_EQ(source.wait(40s), 0) << source.stderr_text();
}

std::vector<std::string> drag_reports(std::vector<std::string> const& requests)
{
    std::vector<std::string> found;
    for (auto const& request : requests) {
        if (request.find("/shell:drag-") != std::string::npos || request.starts_with("/__probe/html-drop/"))
            found.push_back(request);
    }
    return found;
}

TEST_F(ShellUnderX, FilesDraggedOntoAWindowReachItsPageWithTheirPathsBesideItsHtmlDrop)
{
    fs::path folder = m_sandbox.root / "velmora drag";
    fs::create_directories(folder);
    fs::path first = folder / "ñ.txt", second = folder / "b.pdf", third = folder / "c.txt";
    for (auto const& file : { first, second, third })
        std::ofstream(file) << "x";

    fs::path log = m_sandbox.root / "probe.log";
    Child probe(VELMORA_PROBE, {}, m_sandbox.environment(log.string()), m_sandbox.root / "probe.err");
    std::vector<std::string> requests;
    ASSERT_TRUE(wait_until(
        [&] {
            requests = served(log);
            return has_line_starting(requests, "/__probe/rendered/main/")
                && has_line_starting(requests, "/__probe/rendered/island/");
        },
        40s))
        << read_file(log) << probe.stderr_text();

    auto listing = [&] {
        std::string text;
        for (auto const& report : drag_reports(served(log)))
            text += report + "\n";
        return text + probe.stderr_text();
    };
    auto arrived = [&](std::string const& prefix) {
        return wait_until(
            [&] {
                requests = served(log);
                return has_line_starting(requests, prefix);
            },
            15s);
    };
    std::string paths = "{\"paths\":[\"" + first.string() + "\",\"" + second.string() + "\"],";
    std::string position = "\"position\":{\"x\":" + std::to_string(drop_x - main_left)
        + ",\"y\":" + std::to_string(drop_y - main_top) + "}}";

    // Two files and a web link, dropped on main: the page hears of the files only, where they were
    // dropped, and its own HTML drop still happens.
    drag_from_outside(m_sandbox.root, "drop", { file_uri(first), "https://example.com/page", file_uri(second) });
    EXPECT_TRUE(arrived("/__probe/event/main/shell:drag-drop/" + paths + position)) << listing();
    // What the engine lets the HTML drop read of outside files is its own affair; that it happens
    // is what matters here.
    EXPECT_TRUE(arrived("/__probe/html-drop/main/")) << listing();
    auto reports = drag_reports(requests);
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(reports.front().starts_with("/__probe/event/main/shell:drag-enter/" + paths)) << listing();
    EXPECT_FALSE(has_line_starting(requests, "/__probe/event/main/shell:drag-leave/")) << listing();
    for (auto const& report : reports)
        EXPECT_TRUE(report.starts_with("/__probe/event/main/") || report.starts_with("/__probe/html-drop/main/"))
            << "another window heard of main's drag: " << report;

    // A drag that carries no files is the page's alone.
    auto before = drag_reports(requests).size();
    drag_from_outside(m_sandbox.root, "drop", { "https://example.com/only" });
    EXPECT_TRUE(wait_until([&] { return drag_reports(served(log)).size() > before; }, 15s)) << listing();
    std::this_thread::sleep_for(500ms);
    reports = drag_reports(served(log));
    ASSERT_EQ(reports.size(), before + 1) << listing();
    EXPECT_TRUE(reports.back().starts_with("/__probe/html-drop/main/")) << listing();

    // In and out again without a drop: the page hears the leave, and no drop.
    drag_from_outside(m_sandbox.root, "leave", { file_uri(third) });
    EXPECT_TRUE(arrived("/__probe/event/main/shell:drag-leave/")) << listing();
    std::string third_paths = "{\"paths\":[\"" + third.string() + "\"]";
    EXPECT_TRUE(has_line_starting(requests, "/__probe/event/main/shell:drag-enter/" + third_paths)) << listing();
    EXPECT_FALSE(has_line_starting(requests, "/__probe/event/main/shell:drag-drop/" + third_paths)) << listing();
}

} // namespace

// Every file in the folder by name, with its text.
std::map<std::string, std::string> folder_files(fs::path const& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto const& entry : fs::directory_iterator(folder, error))
        files[entry.path().filename().string()] = read_file(entry.path());
    return files;
}

TEST_F(ShellUnderX, DownloadsAPageStartsLandInTheDownloadFolderUnderTheirBaseNameAndAFreeName)
{
    fs::path log = m_sandbox.root / "probe.log";
    fs::path config = m_sandbox.root / "config";
    fs::path downloads = m_sandbox.root / "Descargas";
    fs::create_directories(config);
    std::ofstream(config / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << downloads.string() << "\"\n";
    LoopbackSite site;
    auto env = m_sandbox.environment(log.string());
    env.push_back("XDG_CONFIG_HOME=" + config.string());
    env.push_back("VELMORA_PROBE_PORT=" + std::to_string(site.port()));
    env.push_back("VELMORA_PROBE_MODE=download");
    Child probe(VELMORA_PROBE, {}, env, m_sandbox.root / "probe.err");

    // Once the blobs are on their way, a click on the main window opens the site's file in a pop-up.
    ASSERT_TRUE(wait_until([&] { return has_line_starting(served(log), "/__probe/downloads-started"); }, 40s))
        << read_file(log) << probe.stderr_text();
    auto windows = m_display.program_windows();
    auto main = std::find_if(windows.begin(), windows.end(),
        [](auto const& entry) { return entry.first == "Velmora" && entry.second.mapped; });
    ASSERT_NE(main, windows.end());
    m_display.click(main->second.x + main->second.width / 2, main->second.y + main->second.height / 2);

    std::set<std::string> const names = { "informe.md", "informe (1).md", "x.md", "descarga", "caja.md" };
    std::map<std::string, std::string> files;
    bool saved = wait_until(
        [&] {
            files = folder_files(downloads);
            std::set<std::string> complete;
            for (auto const& [name, text] : files) {
                if (!text.empty())
                    complete.insert(name);
            }
            return complete == names;
        },
        40s);
    std::string seen;
    for (auto const& [name, text] : files)
        seen += "[" + name + "] " + text + "\n";
    ASSERT_TRUE(saved) << seen << read_file(log) << probe.stderr_text();

    // Which of the two alike got the plain name depends on which the engine asked about first.
    std::multiset<std::string> alike = { files["informe.md"], files["informe (1).md"] };
    EXPECT_EQ(alike, (std::multiset<std::string> { "uno", "dos" }));
    EXPECT_EQ(files["x.md"], "equis");
    EXPECT_EQ(files["descarga"], "puntos");
    EXPECT_EQ(files["caja.md"], "de la caja");
    EXPECT_EQ(files.size(), names.size()) << seen;
    EXPECT_FALSE(fs::exists(m_sandbox.root / "x.md"));
    EXPECT_FALSE(fs::exists(m_sandbox.root / "caja.md"));
}

TEST_F(ShellUnderX, AFrameOfAnotherSiteSavesNothingUnaskedAndFilesGoToDownloadsInTheHomeFolder)
{
    fs::path log = m_sandbox.root / "probe.log";
    fs::path home = m_sandbox.root / "home";
    fs::path config = m_sandbox.root / "config";
    fs::create_directories(home);
    fs::create_directories(config);
    LoopbackSite site;
    auto env = m_sandbox.environment(log.string());
    std::erase_if(env, [](std::string const& entry) { return entry.starts_with("HOME="); });
    env.push_back("HOME=" + home.string());
    // No user-dirs.dirs: the user has named no download folder.
    env.push_back("XDG_CONFIG_HOME=" + config.string());
    env.push_back("VELMORA_PROBE_PORT=" + std::to_string(site.port()));
    env.push_back("VELMORA_PROBE_MODE=drive-by");
    Child probe(VELMORA_PROBE, {}, env, m_sandbox.root / "probe.err");

    fs::path downloads = home / "Downloads";
    std::map<std::string, std::string> files;
    bool saved = wait_until(
        [&] {
            files = folder_files(downloads);
            auto paths = site.paths();
            return files["propio.md"] == "nuestro"
                && std::find(paths.begin(), paths.end(), "/attachment") != paths.end()
                && std::find(paths.begin(), paths.end(), "/report/drive-by/blob") != paths.end();
        },
        40s);
    std::string asked;
    for (auto const& path : site.paths())
        asked += path + "\n";
    ASSERT_TRUE(saved) << asked << read_file(log) << probe.stderr_text();
    // Time for a download the frame started to land, had it been let through.
    std::this_thread::sleep_for(2s);
    files = folder_files(downloads);
    std::string seen;
    for (auto const& [name, text] : files)
        seen += "[" + name + "] " + text + "\n";
    EXPECT_EQ(files.size(), 1u) << seen << read_file(log);
    for (auto const& entry : fs::directory_iterator(home))
        EXPECT_TRUE(entry.is_directory()) << entry.path() << " was saved in the home folder itself";
}
