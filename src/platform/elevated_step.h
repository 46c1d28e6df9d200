#pragma once

// Work that needs administrator rights runs in a second start of this very program, asked for
// with the system's elevation prompt: the elevated start's command line is the program path,
// `elevated_step_flag` and the name of one registered step, and nothing else (no script, no path
// another process could change between asking and running). The program's entry asks
// `run_elevated_step` first, before anything of the application starts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr char const* elevated_step_flag = "--elevated-step";

// The step's exit code becomes the elevated process's.
using ElevatedStep = int (*)();

// Any thread; meant for the initialisation of a backend's file. False when the name is taken.
bool register_elevated_step(std::string_view name, ElevatedStep step);

// `arguments` as the process got them, program path first. Nothing for an ordinary start; for an
// elevated one, the exit code of its step, or 2 when the name is unknown or more was given: an
// elevated start never goes on as an ordinary instance of the program.
std::optional<int> run_elevated_step(std::vector<std::string> const& arguments);

} // namespace velmora
