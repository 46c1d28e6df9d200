#pragma once

// A stand-in for the NetBird client: a small shell script that logs each argument list into one
// transcript and answers call n of each sub-command from a scenario folder. The recording sleeper
// and the fake elevator write into the same transcript, so a test reads one ordered account of
// everything the mesh control did.

#include "platform/mesh_platform.h"

#include "support/temp_folder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::testing {

// Sets PATH for one scope and puts the old value back.
class ScopedSearchPath {
public:
    explicit ScopedSearchPath(std::string const& value);
    ~ScopedSearchPath();
    ScopedSearchPath(ScopedSearchPath const&) = delete;
    ScopedSearchPath& operator=(ScopedSearchPath const&) = delete;

private:
    std::string m_old;
    bool m_had_old { false };
};

struct FakeAnswer {
    std::uint32_t exit_code { 0 };
    std::string out;
    std::string err;
    bool hang { false }; // never ends on its own
};

class FakeNetbird {
public:
    enum class Placement { beside_program, on_search_path, nowhere };

    // With the client on the search path or nowhere, PATH holds only the fake's folder (or an empty
    // one) while the fake lives.
    explicit FakeNetbird(Placement placement = Placement::beside_program);

    // Answer to call `call` (from 1) of the sub-command (the first argument: "status", "up"...).
    void answer(std::string const& sub_command, unsigned call, FakeAnswer const& answer);
    // Answer to every call of the sub-command that has no answer of its own; without one, a call
    // exits with 0 and prints nothing.
    void answer_otherwise(std::string const& sub_command, FakeAnswer const& answer);

    // A pkexec on the search path that logs "pkexec <arguments>" and exits with exit_code, for the
    // platform's own elevation (needs a placement that sets the search path).
    void install_fake_pkexec(std::uint32_t exit_code);

    // The fake elevator answers with this exit code (pkexec gives 126 when the user says no).
    void set_elevation_exit_code(std::uint32_t code) { m_elevation_exit_code = code; }

    std::filesystem::path const& program_folder() const { return m_program_folder; }
    // The client as the mesh control finds it beside the program.
    std::string client_path() const { return (m_program_folder / "netbird").string(); }
    std::filesystem::path const& search_folder() const { return m_search_folder; }
    // The transcript: "netbird <arguments>" per client run, "sleep <s>", "elevated <program> <args>".
    std::vector<std::string> transcript() const;
    std::size_t count(std::string const& line) const;

    // The Linux platform wired to this fake: its program folder, the recording sleeper and the fake
    // elevator (which records and does not run the command).
    MeshPlatformOptions platform_options();

    void note(std::string const& line) const;

private:
    void write_answer(std::string const& stem, FakeAnswer const& answer);

    TempFolder m_root;
    std::filesystem::path m_program_folder;
    std::filesystem::path m_scenario;
    std::filesystem::path m_search_folder;
    std::uint32_t m_elevation_exit_code { 0 };
    std::unique_ptr<ScopedSearchPath> m_search_path;
};

} // namespace velmora::testing
