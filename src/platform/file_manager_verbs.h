#pragma once

// The program's verbs on the context menu of every file, kept where the desktop's file managers
// read verbs of their own. Each verb starts the program with `--file <the file> --action <word>`.

#include "platform/result.h"

#include <memory>
#include <span>
#include <string>

namespace velmora {

struct FileManagerVerb {
    char const* menu_text;
    char const* action; // also names the verb's own entries, so it is one plain word
};

// Any thread, one call at a time: each entry is a file written whole, and two changes at once
// could leave a mix of both. The desktop's commands call it from the loop thread only.
class FileManagerVerbs {
public:
    virtual ~FileManagerVerbs() = default;

    // Writes every entry, in the order of `verbs`, over any earlier one; the first failure ends the
    // run and what was written before it stays.
    virtual Result<void> add(std::string const& program_path, std::span<FileManagerVerb const> verbs) = 0;
    // Removes the entries `add` writes and nothing else; fails when none was there.
    virtual Result<void> remove(std::span<FileManagerVerb const> verbs) = 0;
    // True while any of those entries is there; a failure to look reads as false.
    virtual bool present(std::span<FileManagerVerb const> verbs) = 0;
};

// None where the file manager reads its verbs from the registry (Windows): there the desktop
// writes the registry's keys itself.
std::unique_ptr<FileManagerVerbs> create_file_manager_verbs();

} // namespace velmora
