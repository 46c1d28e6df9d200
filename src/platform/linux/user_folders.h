#pragma once

#if !defined(__linux__)
#    error "Linux only"
#endif

// The user's configuration and data folders as the XDG base-directory rules give them.

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace velmora {

inline std::filesystem::path user_config_folder()
{
    if (char const* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    if (char const* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".config";
    if (passwd const* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return std::filesystem::path(entry->pw_dir) / ".config";
    return {};
}

inline std::filesystem::path user_data_folder()
{
    if (char const* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return data;
    if (char const* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".local" / "share";
    if (passwd const* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return std::filesystem::path(entry->pw_dir) / ".local" / "share";
    return {};
}

} // namespace velmora
