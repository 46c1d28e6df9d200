#pragma once

// The Windows registry as the host uses it: keys named by backslash-separated paths below a root,
// compared without letter case, holding text values (REG_SZ). An empty value name is the key's
// default value. Failures carry the system's text, "... (os error N)".

#include "platform/result.h"

#include <memory>
#include <string>

namespace velmora {

enum class RegistryRoot {
    current_user,
    local_machine,
};

// Any thread, one call at a time: the Linux stand-in rewrites a whole file for each change, so two
// changes at once could lose one. The desktop's commands call it from the loop thread only.
class Registry {
public:
    virtual ~Registry() = default;

    // Creates the key and every missing key above it; an existing key is simply opened.
    virtual Result<void> create_key(RegistryRoot root, std::string const& path) = 0;
    // Writes one text value of an existing key, replacing a value of the same name.
    virtual Result<void> set_string(
        RegistryRoot root, std::string const& path, std::string const& name, std::string const& data)
        = 0;
    // Succeeds when the key exists and can be read.
    virtual Result<void> open_key(RegistryRoot root, std::string const& path) = 0;
    // Deletes the key with all its subkeys and values.
    virtual Result<void> delete_tree(RegistryRoot root, std::string const& path) = 0;
};

std::unique_ptr<Registry> create_registry();

} // namespace velmora
