/*
 * Creates a uniquely named folder, writes test files below it and clears it away on destruction.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace velmora::testing {

TempFolder::TempFolder()
{
    auto pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Tests may leave folders closed to the user; open them again so they can go.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Rights are added before increment steps into the folder. Links are passed over because
        // permissions follows them and would change a folder outside.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(
                it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempFolder::write(std::filesystem::path const& relative, std::string const& contents) const
{
    auto const full = m_path / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << contents;
    return full;
}

std::string read_file(std::filesystem::path const& path)
{
    // A file that cannot be opened reads as empty text, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

} // namespace velmora::testing
