/*
 * Keeps a tree of named keys and string values for each registry root and carries out the registry
 * operations on it. Nothing but the folder is remembered between calls: each operation loads the
 * root's whole JSON file into a tree of Key, walks it along the backslash-separated path, and, if
 * it changes something, writes the whole tree back through save. A lookup that fails returns
 * before save, so the file stays as it was. Failures carry Windows error codes where the registry
 * has one for the case, and the system's own text otherwise.
 */
#if !defined(__linux__)
#    error "Linux only"
#endif

// Registry stand-in kept in files under the user's config folder. Needs nlohmann-json3-dev only.

#include "platform/linux/file_registry.h"

#include "platform/linux/atomic_file.h"
#include "platform/linux/os_error.h"
#include "platform/linux/user_folders.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

namespace velmora {

namespace {

// The Windows texts of the two registry failures the stand-in can meet on its own.
constexpr int error_file_not_found = 2;
constexpr int error_bad_database = 1009;

Error windows_error(int code)
{
    // Code 2 gets the first text and any other code the second, so a further code needs a branch
    // of its own here.
    char const* message = code == error_file_not_found ? "El sistema no puede encontrar el archivo especificado."
                                                       : "La base de datos del Registro de configuración está dañada.";
    return make_error(system_error_text(message, code));
}

// Key and value names compare like the registry's: without letter case (ASCII letters).
bool same_name(std::string const& a, std::string const& b)
{
    // Lengths must match too. Bytes outside A to Z compare exactly, so "Run" equals "RUN" while
    // two accented letters that differ in case stay different.
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
        auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

struct Value {
    std::string name;
    std::string data;
};

// One node of the tree. The root of a loaded tree is a Key as well, with an empty name when its
// file does not exist yet.
struct Key {
    std::string name;
    std::vector<Value> values;
    std::vector<Key> subkeys;

    // The pointer goes into the subkeys vector, so it is good only until that vector grows or
    // shrinks.
    Key* find_subkey(std::string const& wanted)
    {
        auto it = std::ranges::find_if(subkeys, [&](Key const& key) { return same_name(key.name, wanted); });
        return it == subkeys.end() ? nullptr : &*it;
    }
};

nlohmann::json to_json(Key const& key)
{
    // Built as an explicit array so that a key without values is written as [] and not as null.
    auto values = nlohmann::json::array();
    for (auto const& value : key.values)
        values.push_back({ { "name", value.name }, { "type", "REG_SZ" }, { "data", value.data } });
    auto subkeys = nlohmann::json::array();
    for (auto const& subkey : key.subkeys)
        subkeys.push_back(to_json(subkey));
    return { { "name", key.name }, { "values", std::move(values) }, { "subkeys", std::move(subkeys) } };
}

// Fills `key` as it goes, so after false it may be half filled and must be dropped. A missing
// "values" or "subkeys" counts as empty, but a missing name, or a value that is not REG_SZ,
// rejects the whole file.
bool from_json(nlohmann::json const& json, Key& key)
{
    if (!json.is_object() || !json.contains("name") || !json["name"].is_string())
        return false;
    key.name = json["name"].get<std::string>();
    for (auto const& value : json.value("values", nlohmann::json::array())) {
        if (!value.is_object() || !value.value("name", nlohmann::json()).is_string()
            || !value.value("data", nlohmann::json()).is_string() || value.value("type", "") != "REG_SZ")
            return false;
        key.values.push_back({ value["name"].get<std::string>(), value["data"].get<std::string>() });
    }
    for (auto const& subkey_json : json.value("subkeys", nlohmann::json::array())) {
        Key subkey;
        if (!from_json(subkey_json, subkey))
            return false;
        key.subkeys.push_back(std::move(subkey));
    }
    return true;
}

// Empty parts vanish: "Software\\Velmora\" with a doubled and a trailing backslash gives
// "Software" and "Velmora". An empty path gives no parts, which the callers take as the root
// itself.
std::vector<std::string> split_path(std::string const& path)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(path);
    while (std::getline(stream, part, '\\')) {
        if (!part.empty())
            parts.push_back(part);
    }
    return parts;
}

class FileRegistry final : public Registry {
public:
    explicit FileRegistry(std::filesystem::path folder)
        : m_folder(std::move(folder))
    { }

    // Creates every missing key along the path, like mkdir -p. Keys that exist are kept with their
    // values and their original spelling.
    Result<void> create_key(RegistryRoot root, std::string const& path) override
    {
        VELMORA_TRY(Key tree, load(root));
        Key* key = &tree;
        for (auto const& part : split_path(path)) {
            Key* next = key->find_subkey(part);
            if (!next) {
                key->subkeys.push_back(Key { part, {}, {} });
                // Taken again from the vector after push_back, since growing it can move the
                // elements.
                next = &key->subkeys.back();
            }
            key = next;
        }
        return save(root, tree);
    }

    // The key must exist already; it is not created here. A value that exists under another letter
    // case keeps its old spelling and only gets new data.
    Result<void> set_string(
        RegistryRoot root, std::string const& path, std::string const& name, std::string const& data) override
    {
        VELMORA_TRY(Key tree, load(root));
        Key* key = find(tree, path);
        if (!key)
            return windows_error(error_file_not_found);
        auto it = std::ranges::find_if(key->values, [&](Value const& value) { return same_name(value.name, name); });
        if (it == key->values.end())
            key->values.push_back({ name, data });
        else
            it->data = data;
        return save(root, tree);
    }

    // Only tests that the key exists; no handle is kept open. An empty path finds the root and
    // succeeds.
    Result<void> open_key(RegistryRoot root, std::string const& path) override
    {
        VELMORA_TRY(Key tree, load(root));
        if (!find(tree, path))
            return windows_error(error_file_not_found);
        return {};
    }

    Result<void> delete_tree(RegistryRoot root, std::string const& path) override
    {
        VELMORA_TRY(Key tree, load(root));
        auto parts = split_path(path);
        // A path without parts would mean the root, which has no parent to be removed from.
        if (parts.empty())
            return windows_error(error_file_not_found);
        auto leaf = parts.back();
        parts.pop_back();
        Key* parent = &tree;
        for (auto const& part : parts) {
            parent = parent->find_subkey(part);
            if (!parent)
                return windows_error(error_file_not_found);
        }
        // Erasing the node takes everything below it along, and siblings whose names differ only
        // in letter case go together.
        auto removed = std::erase_if(parent->subkeys, [&](Key const& key) { return same_name(key.name, leaf); });
        if (removed == 0)
            return windows_error(error_file_not_found);
        return save(root, tree);
    }

private:
    static Key* find(Key& tree, std::string const& path)
    {
        Key* key = &tree;
        for (auto const& part : split_path(path)) {
            key = key->find_subkey(part);
            if (!key)
                return nullptr;
        }
        return key;
    }

    std::filesystem::path file_of(RegistryRoot root) const
    {
        return m_folder / (root == RegistryRoot::current_user ? "HKEY_CURRENT_USER.json" : "HKEY_LOCAL_MACHINE.json");
    }

    Result<Key> load(RegistryRoot root) const
    {
        // Without a home folder there is no registry, rather than one in the working folder.
        if (!m_folder.is_absolute())
            return make_error(os_error_text(ENOENT));
        std::ifstream file(file_of(root), std::ios::binary);
        if (!file) {
            // No file yet means an empty registry, so the first create_key works without any
            // setup. Other failures to open are reported, or the next save would replace a file
            // that could not be read.
            if (errno == ENOENT)
                return Key {};
            return make_error(os_error_text(errno));
        }
        // The last argument turns exceptions off: bad JSON comes back as a discarded value, which
        // is tested below together with the shape of the tree.
        auto json = nlohmann::json::parse(file, nullptr, false);
        Key tree;
        if (json.is_discarded() || !from_json(json, tree))
            return windows_error(error_bad_database);
        return tree;
    }

    Result<void> save(RegistryRoot root, Key const& tree) const
    {
        return replace_file_atomically(file_of(root), to_json(tree).dump(1, '\t'));
    }

    std::filesystem::path m_folder;
};

} // namespace

std::unique_ptr<Registry> create_file_registry(std::filesystem::path folder)
{
    return std::make_unique<FileRegistry>(std::move(folder));
}

std::filesystem::path default_registry_folder() { return user_config_folder() / "velmora" / "registry"; }

std::unique_ptr<Registry> create_registry() { return create_file_registry(default_registry_folder()); }

} // namespace velmora
