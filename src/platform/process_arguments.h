#pragma once

#include <string>
#include <vector>

namespace velmora {

// This process's command line, program path first. An argument that is not valid UTF-8 is read
// lossily (each invalid sequence becomes U+FFFD): the rest of the program sees text only, and a
// path spelled with such bytes simply names no file.
std::vector<std::string> process_arguments();

// This process's working directory, read the same way; empty when it cannot be read.
std::string process_working_directory();

} // namespace velmora
