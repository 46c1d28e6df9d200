#include "platform/windows_command_line.h"

namespace velmora {

namespace {

void append_argument(std::string& line, std::string_view argument, bool always_quote)
{
    bool const quote = always_quote || argument.empty() || argument.find_first_of(" \t") != std::string_view::npos;
    if (quote)
        line.push_back('"');
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
        } else {
            if (c == '"')
                line.append(backslashes + 1, '\\');
            backslashes = 0;
        }
        line.push_back(c);
    }
    if (quote) {
        line.append(backslashes, '\\');
        line.push_back('"');
    }
}

} // namespace

std::string windows_command_line(std::string_view program, std::vector<std::string> const& arguments)
{
    std::string line;
    append_argument(line, program, true);
    for (auto const& argument : arguments) {
        line.push_back(' ');
        append_argument(line, argument, false);
    }
    return line;
}

} // namespace velmora
