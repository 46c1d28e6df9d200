#if !defined(__linux__)
#    error "Linux only"
#endif

// The command line from /proc/self/cmdline, so start-up needs no argc/argv threaded through.
// Needs: the C library only.

#include "platform/process_arguments.h"
#include "platform/text.h"

#include <fstream>
#include <iterator>
#include <unistd.h>

namespace velmora {

std::vector<std::string> process_arguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < raw.size()) {
        auto end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        arguments.push_back(utf8_lossy(std::string_view(raw).substr(start, end - start)));
        start = end + 1;
    }
    return arguments;
}

std::string process_working_directory()
{
    std::string buffer(4096, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()))
            return utf8_lossy(buffer.c_str());
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace velmora
