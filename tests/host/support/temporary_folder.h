/*
 * Ties a uniquely named folder to an object's lifetime, in the header alone, and writes files
 * below it for tests.
 */
#pragma once

// A fresh folder below the system's temporary folder, removed with everything in it at the end.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace velmora::testing {

class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
        // mkdtemp fills in the name within pattern and returns it, or null on failure, which
        // leaves m_path empty.
        if (char* made = ::mkdtemp(pattern.data()))
            m_path = made;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        // The error_code form keeps the destructor from throwing.
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would remove the folder while the other object still uses it.
    TemporaryFolder(TemporaryFolder const&) = delete;
    TemporaryFolder& operator=(TemporaryFolder const&) = delete;

    std::filesystem::path const& path() const { return m_path; }

    std::filesystem::path write_file(std::string const& relative, std::string const& contents = "x") const
    {
        auto file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << contents;
        return file;
    }

private:
    std::filesystem::path m_path;
};

} // namespace velmora::testing
