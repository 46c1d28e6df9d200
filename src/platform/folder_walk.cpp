#include "platform/folder_walk.h"

#include <system_error>
#include <vector>

namespace velmora {

namespace {

void walk(std::filesystem::path const& folder, std::function<void(std::filesystem::path const&)> const& on_file,
    std::vector<std::filesystem::path>& open_folders)
{
    std::error_code error;
    // A link back to a folder that is still open would never end; their canonical forms tell.
    auto canonical = std::filesystem::canonical(folder, error);
    if (error)
        return;
    for (auto const& open : open_folders) {
        if (open == canonical)
            return;
    }
    std::filesystem::directory_iterator iterator(folder, error);
    if (error)
        return;

    open_folders.push_back(std::move(canonical));
    for (std::filesystem::directory_iterator end; iterator != end;) {
        std::error_code status_error;
        if (std::filesystem::is_directory(iterator->status(status_error))) // follows links
            walk(iterator->path(), on_file, open_folders);
        else if (!status_error)
            on_file(iterator->path());
        if (iterator.increment(error); error)
            break;
    }
    open_folders.pop_back();
}

} // namespace

void walk_folder_depth_first(
    std::filesystem::path const& folder, std::function<void(std::filesystem::path const&)> const& on_file)
{
    std::vector<std::filesystem::path> open_folders;
    walk(folder, on_file, open_folders);
}

} // namespace velmora
