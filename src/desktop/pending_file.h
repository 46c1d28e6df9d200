#pragma once

// A file handed to the program on its command line (`--file <path>` with `--action <word>`), kept
// for the web UI until it takes it.

#include "platform/json.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

struct FileIntent {
    std::string path; // as given: not trimmed, not made absolute
    std::string name; // the final component of path, or "archivo" when it has none
    std::string action; // as given, "ask" when none was

    bool operator==(FileIntent const&) const = default;
};

// {"path","name","action"}, in this order.
OrderedJson file_intent_json(FileIntent const& intent);
std::string serialize_file_intent(FileIntent const& intent);

// The last `--file` and `--action` pairs of a whole argument list (program path first); an intent
// only when the path names an existing file that is not a directory. A relative path is looked up
// in base_folder, the working directory of the start that gave the arguments (which for a later
// start is not ours), and is kept as given. With a base folder that is not absolute, a relative
// path names nothing.
std::optional<FileIntent> parse_pending_file(std::vector<std::string> const& arguments, std::string const& base_folder);

// At most one intent, behind one mutex. Filled once at start, emptied by the first take.
class PendingFile {
public:
    static constexpr char const* type_name = "app_lib::PendingFile";

    explicit PendingFile(std::optional<FileIntent> intent = std::nullopt)
        : m_intent(std::move(intent))
    { }

    std::optional<FileIntent> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_intent, std::nullopt);
    }

private:
    std::mutex m_mutex;
    std::optional<FileIntent> m_intent;
};

} // namespace velmora
