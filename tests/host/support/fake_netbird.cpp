/*
 * Sets up a temporary folder with a program folder, a search folder and a scenario folder, and
 * writes a shell script named netbird into the place the test chose. Tests store answers as small
 * files in the scenario folder, and the script picks one by sub-command and call number each time
 * it runs. Script, sleeper and elevator append to one transcript file, which transcript() and
 * count() read back.
 */
#include "support/fake_netbird.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velmora::testing {

namespace fs = std::filesystem;

namespace {

// Replaces earlier content, so giving an answer twice for the same call keeps the last one.
void write_file(fs::path const& path, std::string const& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}

// Single-quoted for sh; the temporary folder's path holds no quote, but be exact anyway.
std::string shell_quoted(std::string const& text)
{
    // A quote inside the text closes the string, adds an escaped quote and opens it again: a'b
    // becomes 'a'\''b'.
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The script logs its arguments, then raises a counter kept per sub-command. On the second
// "netbird status" count.status holds 1, so n becomes 2 and the answer is looked for as status.2,
// then as status.any; the .code file decides whether an answer exists, and without one the script
// exits with 0. A run without arguments counts as "none". A hanging answer replaces the shell by
// sleep, so ending the process ends the sleep too, with no child left over.
std::string script_text(fs::path const& scenario)
{
    // Built-ins only, but for cat on a non-empty answer: every fork counts on a busy machine.
    return "#!/bin/sh\n"
           "dir="
        + shell_quoted(scenario.string())
        + "\n"
          "line=netbird\n"
          "for a in \"$@\"; do line=\"$line $a\"; done\n"
          "printf '%s\\n' \"$line\" >> \"$dir/transcript\"\n"
          "sub=${1:-none}\n"
          "n=0\n"
          "[ -e \"$dir/count.$sub\" ] && read -r n < \"$dir/count.$sub\"\n"
          "n=$((n + 1))\n"
          "printf '%s\\n' \"$n\" > \"$dir/count.$sub\"\n"
          "p=\"$dir/$sub.$n\"\n"
          "[ -e \"$p.code\" ] || p=\"$dir/$sub.any\"\n"
          "[ -e \"$p.code\" ] || exit 0\n"
          "read -r hang < \"$p.hang\"\n"
          "[ \"$hang\" = 1 ] && exec sleep 600\n"
          "[ -s \"$p.out\" ] && cat \"$p.out\"\n"
          "[ -s \"$p.err\" ] && cat \"$p.err\" >&2\n"
          "read -r code < \"$p.code\"\n"
          "exit \"$code\"\n";
}

} // namespace

// An unset PATH and an empty one are kept apart by m_had_old, so the destructor can remove the
// variable again instead of leaving it empty.
ScopedSearchPath::ScopedSearchPath(std::string const& value)
{
    if (char const* old = std::getenv("PATH")) {
        m_old = old;
        m_had_old = true;
    }
    ::setenv("PATH", value.c_str(), 1);
}

ScopedSearchPath::~ScopedSearchPath()
{
    if (m_had_old)
        ::setenv("PATH", m_old.c_str(), 1);
    else
        ::unsetenv("PATH");
}

FakeNetbird::FakeNetbird(Placement placement)
    : m_program_folder(m_root.path() / "program")
    , m_scenario(m_root.path() / "scenario")
    , m_search_folder(m_root.path() / "search-path")
{
    fs::create_directories(m_program_folder);
    fs::create_directories(m_scenario);
    fs::create_directories(m_search_folder);
    write_file(m_scenario / "transcript", "");

    fs::path script;
    if (placement == Placement::beside_program)
        script = m_program_folder / "netbird";
    else if (placement == Placement::on_search_path)
        script = m_search_folder / "netbird";
    // Empty for Placement::nowhere, where no script is written at all.
    if (!script.empty()) {
        write_file(script, script_text(m_scenario));
        // A freshly written file has no execute permission and could not be started as a program.
        fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }
    // Beside the program PATH stays as it was. Otherwise the guard is the last member, so it is
    // destroyed first and PATH is restored before the folder it names goes away.
    if (placement != Placement::beside_program) {
        // The script itself needs cat and sleep from the system folders, which hold no netbird.
        m_search_path = std::make_unique<ScopedSearchPath>(m_search_folder.string() + ":/usr/bin:/bin");
    }
}

// The command passed to this pkexec is logged but not run; only the exit code comes back.
void FakeNetbird::install_fake_pkexec(std::uint32_t exit_code)
{
    auto const script = m_search_folder / "pkexec";
    write_file(script,
        "#!/bin/sh\n"
        "line=pkexec\n"
        "for a in \"$@\"; do line=\"$line $a\"; done\n"
        "printf '%s\\n' \"$line\" >> "
            + shell_quoted((m_scenario / "transcript").string()) + "\nexit " + std::to_string(exit_code) + "\n");
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

void FakeNetbird::write_answer(std::string const& stem, FakeAnswer const& answer)
{
    write_file(m_scenario / (stem + ".out"), answer.out);
    write_file(m_scenario / (stem + ".err"), answer.err);
    // Written without a line end: the script's read then reports failure but still fills the
    // variable, and the script does not stop on that.
    write_file(m_scenario / (stem + ".hang"), answer.hang ? "1" : "0");
    write_file(m_scenario / (stem + ".code"), std::to_string(answer.exit_code));
}

void FakeNetbird::answer(std::string const& sub_command, unsigned call, FakeAnswer const& answer)
{
    write_answer(sub_command + "." + std::to_string(call), answer);
}

void FakeNetbird::answer_otherwise(std::string const& sub_command, FakeAnswer const& answer)
{
    write_answer(sub_command + ".any", answer);
}

// The file is opened and closed for each line, so the line is written out before a later script
// run appends its own.
void FakeNetbird::note(std::string const& line) const
{
    std::ofstream file(m_scenario / "transcript", std::ios::binary | std::ios::app);
    file << line << '\n';
}

std::vector<std::string> FakeNetbird::transcript() const
{
    std::vector<std::string> lines;
    std::istringstream text(read_file(m_scenario / "transcript"));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// Compares whole lines: "netbird up" does not count a run logged as "netbird up --flag".
std::size_t FakeNetbird::count(std::string const& line) const
{
    auto const lines = transcript();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Both callbacks capture this, so the options must not be used after the fake is destroyed. The
// elevation exit code is read at each call, so a test may change it after the options were handed
// over.
MeshPlatformOptions FakeNetbird::platform_options()
{
    MeshPlatformOptions options;
    options.program_folder = m_program_folder;
    options.sleep = [this](unsigned seconds) { note("sleep " + std::to_string(seconds)); };
    options.elevate = [this](ProcessRequest const& request) -> Result<ProcessOutput> {
        std::string line = "elevated " + request.program;
        for (auto const& argument : request.arguments)
            line += " " + argument;
        note(line);
        return ProcessOutput { m_elevation_exit_code, {}, {} };
    };
    // Far below the 600 seconds a hanging answer sleeps, so the limit is reached first.
    options.child_time_limit = std::chrono::seconds(30);
    return options;
}

} // namespace velmora::testing
