#pragma once

// A fresh folder for one test, removed with everything in it when the test ends.

#include <filesystem>
#include <fstream>
#include <string>

namespace velmora::testing {

class TempFolder {
public:
    TempFolder();
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;
    ~TempFolder();

    std::filesystem::path const& path() const { return m_path; }

    // Writes a file (and its missing folders) below the folder; returns its full path.
    std::filesystem::path write(std::filesystem::path const& relative, std::string const& contents = {}) const;

private:
    std::filesystem::path m_path;
};

std::string read_file(std::filesystem::path const& path);

} // namespace velmora::testing
