#if !defined(__linux__)
#    error "This file is the Linux implementation of platform/paths.h"
#endif

// Linux: the C library only. Assumes the temporary folder is shared by every user (/tmp, sticky),
// which is why the media folder is checked for owner, type and mode before each use.

#include "platform/paths.h"

#include "platform/linux/os_error.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

std::filesystem::path media_folder_path()
{
    std::filesystem::path base = "/tmp";
    if (char const* tmpdir = std::getenv("TMPDIR"); tmpdir && tmpdir[0] == '/')
        base = tmpdir;
    return base / ("Velmora-" + std::to_string(::geteuid()));
}

Result<void> ensure_private_folder(std::filesystem::path const& folder)
{
    std::filesystem::path prefix;
    for (auto const& part : folder) {
        prefix /= part;
        struct stat existing { };
        if (::stat(prefix.c_str(), &existing) == 0)
            continue;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return make_error(os_error_text(errno));
    }

    struct stat status { };
    if (::lstat(folder.c_str(), &status) != 0)
        return make_error(os_error_text(errno));
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return make_error("la carpeta " + folder.string() + " no es una carpeta privada de este usuario");
    if ((status.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return make_error(os_error_text(errno));
    return {};
}

} // namespace velmora
