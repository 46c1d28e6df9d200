#pragma once

// What the Windows tests share: names no other run uses, a temporary folder of the test's own, and
// the path of a helper program built beside the test program.

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

namespace velmora::test {

// `prefix` followed by this process's id and a counter: registry keys, credential targets and
// folders of one run never meet another's.
std::string unique_name(std::string const& prefix);

// The built helper program `name` (for example "echo_helper.exe"), beside the test program.
std::filesystem::path helper_path(std::string const& name);

// Polls done until it holds or the limit passes (false then): a bounded wait, so a broken program
// fails the test instead of hanging it.
bool eventually(std::function<bool()> const& done, std::chrono::milliseconds limit = std::chrono::seconds(20));

// Presses and releases each virtual key in turn through SendInput, with a pause after each so a
// menu's own loop takes them one by one.
void press_keys(std::initializer_list<unsigned short> virtual_keys);

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TemporaryFolder {
public:
    TemporaryFolder();
    TemporaryFolder(TemporaryFolder const&) = delete;
    TemporaryFolder& operator=(TemporaryFolder const&) = delete;
    ~TemporaryFolder();

    std::filesystem::path const& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace velmora::test
