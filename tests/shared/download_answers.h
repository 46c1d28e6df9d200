#pragma once

// The box's answers that every downloader is tried against, for the Linux and the Windows tests:
// whole, dripping, redirected, refused, redirected forever, stalled and cut short.

#include "support/loopback_http_server.h"

#include <chrono>
#include <memory>
#include <string>

namespace velmora::cases {

// The body of the answers that succeed: binary, and longer than one read.
inline std::string const download_body = std::string("\x00\x01video\xff", 8) + std::string(70000, 'v');

inline void route_download_answers(testing::LoopbackHttpServer& box)
{
    using testing::ScriptedAnswer;
    box.route("/ok", ScriptedAnswer { .body = download_body });
    box.route("/slow",
        ScriptedAnswer {
            .body = download_body, .chunk_size = 10000, .pause_between_chunks = std::chrono::milliseconds(30) });
    box.route("/moved", ScriptedAnswer { .status = 302, .location = "/ok" });
    box.route("/missing", ScriptedAnswer { .status = 404, .body = "not here" });
    box.route("/denied", ScriptedAnswer { .status = 401, .body = "token expired" });
    box.route("/loop", ScriptedAnswer { .status = 302, .location = "/loop" });
    box.route("/stall",
        ScriptedAnswer { .body = download_body, .gate = std::make_shared<testing::Gate>(), .held_after = 100 });
    box.route("/short", ScriptedAnswer { .body = "abc", .declared_length = 1000 });
}

} // namespace velmora::cases
