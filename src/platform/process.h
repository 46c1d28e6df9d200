#pragma once

// Child processes whose output the host reads: the program and its arguments as separate items (no
// command interpreter parses them), standard input from the null device, standard output and
// standard error captured whole, the environment and the working folder inherited.

#include "platform/result.h"
#include "platform/unicode.h" // lossy_utf8 for the children's output

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct ProcessRequest {
    // A path, or a bare name that the system looks up on the search path.
    std::string program;
    std::vector<std::string> arguments;
    // A child still running after this long is killed, with everything it started, and the run
    // fails; zero waits for as long as the child takes.
    std::chrono::milliseconds time_limit { 0 };
};

struct ProcessOutput {
    // The child's exit code; a child ended by a signal reports 128 plus the signal's number, as
    // shells do.
    std::uint32_t exit_code { 0 };
    std::string standard_output; // bytes as the child wrote them
    std::string standard_error;
};

// Any thread. Blocks until the child has ended and both pipes are read to their end. Fails when the
// child cannot be started ("program not found" for a bare name found nowhere on the search path,
// else the system's message and " (os error N)") or when it outlived its time limit. The error text
// never repeats the arguments: they may carry secrets.
Result<ProcessOutput> run_process(ProcessRequest const& request);

// The failure text of a run that outlived its time limit.
inline constexpr char const* process_timeout_text = "el programa no respondió a tiempo y se detuvo";

} // namespace velmora
