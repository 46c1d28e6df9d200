// The registry service and the Explorer verbs on the real registry of the Wine prefix. The verbs'
// code names its key below HKEY_CURRENT_USER itself; a registry that moves every path below a key
// of this run keeps the tests off the user's own file menu, while the layout stays the real one.

#include "desktop/context_menu.h"
#include "platform/autostart.h"
#include "platform/registry.h"
#include "platform/windows/win_handle.h"
#include "platform/windows/win_text.h"
#include "support/windows_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

namespace velmora {
namespace {

// Puts m_base in front of each path and hands the call to the registry from create_registry(),
// root and result unchanged. The code under test therefore meets the system's own behaviour and
// error texts, only at another place. An override added here has to go through moved() as well, or
// it would touch the user's real keys.
class MovedRegistry final : public Registry {
public:
    explicit MovedRegistry(std::string base)
        : m_base(std::move(base))
    { }
    // Clears the whole tree below the base, also when an ASSERT leaves the test early. The result
    // is dropped because the base may not exist, as when a test ends before it writes anything.
    // The members are still alive while this body runs, so m_registry can be used.
    ~MovedRegistry() override { (void)m_registry->delete_tree(RegistryRoot::current_user, m_base); }

    Result<void> create_key(RegistryRoot root, std::string const& path) override
    {
        return m_registry->create_key(root, moved(path));
    }
    Result<void> set_string(
        RegistryRoot root, std::string const& path, std::string const& name, std::string const& data) override
    {
        return m_registry->set_string(root, moved(path), name, data);
    }
    Result<void> open_key(RegistryRoot root, std::string const& path) override
    {
        return m_registry->open_key(root, moved(path));
    }
    Result<void> delete_tree(RegistryRoot root, std::string const& path) override
    {
        return m_registry->delete_tree(root, moved(path));
    }

    // Public so that a test can work out where a key really lies and read it with read_value,
    // which knows nothing of the base. For base "A\B" and path "C" the key is "A\B\C".
    std::string moved(std::string const& path) const { return m_base + "\\" + path; }

private:
    std::string m_base;
    std::unique_ptr<Registry> m_registry = create_registry();
};

// The type and size are kept beside the text, so a test can check how a string was stored and not
// just what it says. `bytes` is the raw size, including a terminating NUL if one was stored.
struct StoredValue {
    DWORD type { 0 };
    DWORD bytes { 0 };
    std::string text;
};

// A value as the registry holds it, read with the API itself; none when key or value is missing.
std::optional<StoredValue> read_value(HKEY root, std::string const& path, std::string const& name)
{
    win::RegKey key;
    if (RegOpenKeyExW(root, win::to_wide(path).c_str(), 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring const wide_name = win::to_wide(name);
    StoredValue value;
    // With no buffer given, this call reports only the type and the size in bytes; the second one
    // fetches the data. An empty `name` reads the key's default value.
    if (RegQueryValueExW(key.get(), wide_name.c_str(), nullptr, &value.type, nullptr, &value.bytes) != ERROR_SUCCESS)
        return std::nullopt;
    // The registry does not promise that a string ends in NUL, so the buffer has one character to
    // spare. "Velmora" stored with its NUL is 16 bytes: the buffer gets 16 / 2 + 1 = 9 characters,
    // the resize below leaves 8, and dropping the NUL leaves 7. The spare one also leaves room for
    // an odd byte count, which the division rounds down.
    std::wstring data(value.bytes / sizeof(wchar_t) + 1, L'\0');
    // Goes in as the room available and comes back as the bytes written, which the resize relies
    // on.
    DWORD size = value.bytes;
    if (RegQueryValueExW(key.get(), wide_name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    data.resize(size / sizeof(wchar_t));
    if (!data.empty() && data.back() == L'\0')
        data.pop_back();
    value.text = win::to_utf8(data);
    return value;
}

bool ends_with(std::string const& text, std::string const& end)
{
    // The size check has to come first: for a shorter text the subtraction would wrap round to a
    // huge position and compare would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(WindowsRegistry, ExplorerVerbsAreWrittenFoundAndRemoved)
{
    MovedRegistry registry(test::unique_name("Software\\VelmoraTests\\verbs"));
    // The space in the path matters: the command lines below must quote the program to keep it one
    // argument.
    std::string const program = "C:\\Program Files\\Velmora\\velmora.exe";
    EXPECT_EQ(desktop_is_context_menu_registered(registry).value(), Json(false));
    ASSERT_TRUE(desktop_register_context_menu(registry, program).ok());
    EXPECT_EQ(desktop_is_context_menu_registered(registry).value(), Json(true));

    // From here on the test looks at the real place in the registry, past the MovedRegistry, so
    // that a mistake in the service cannot hide itself.
    std::string const verb = registry.moved(context_menu_key);
    struct Expected {
        std::string key;
        std::string name;
        std::string text;
    };
    // An empty name stands for the key's default value. Explorer puts the chosen file's path in
    // place of %1, and the quotes around it keep a path with spaces whole. The accented letters
    // are UTF-8 bytes; the last title is split in two literals because a hex escape takes in every
    // hex digit after it, so "\xAD" followed by "ca" would be read as one number.
    Expected const layout[] = {
        { verb, "MUIVerb", "Velmora" },
        { verb, "Icon", program + ",0" },
        { verb, "SubCommands", "" },
        { verb + "\\shell\\01_attach", "", "Enviar a Velmora" },
        { verb + "\\shell\\01_attach\\command", "", "\"" + program + "\" --file \"%1\" --action attach" },
        { verb + "\\shell\\02_summarize", "", "Res\xC3\xBAmelo" },
        { verb + "\\shell\\02_summarize\\command", "", "\"" + program + "\" --file \"%1\" --action summarize" },
        { verb + "\\shell\\03_explain", "",
            "Expl\xC3\xAD"
            "came esto" },
        { verb + "\\shell\\03_explain\\command", "", "\"" + program + "\" --file \"%1\" --action explain" },
    };
    for (auto const& expected : layout) {
        auto value = read_value(HKEY_CURRENT_USER, expected.key, expected.name);
        ASSERT_TRUE(value) << expected.key << " " << expected.name;
        EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ)) << expected.key;
        EXPECT_EQ(value->text, expected.text) << expected.key;
        // UTF-16 with its terminating NUL counted.
        EXPECT_EQ(value->bytes, (win::to_wide(expected.text).size() + 1) * sizeof(wchar_t)) << expected.key;
    }

    EXPECT_EQ(desktop_unregister_context_menu(registry).value(), Json(nullptr));
    EXPECT_EQ(desktop_is_context_menu_registered(registry).value(), Json(false));
    // A key two levels down is gone too, so the removal took the tree and not just the top key.
    EXPECT_FALSE(read_value(HKEY_CURRENT_USER, verb + "\\shell\\01_attach\\command", ""));
    // Removing what is no longer there is an error, unlike disabling an autostart that is not set.
    // Code 2 is ERROR_FILE_NOT_FOUND.
    auto again = desktop_unregister_context_menu(registry);
    ASSERT_FALSE(again.ok());
    EXPECT_TRUE(ends_with(again.error().text, " (os error 2)")) << again.error().text;
    // The wording is left open, but some message has to stand before the code.
    EXPECT_GT(again.error().text.size(), std::string(" (os error 2)").size());
}

TEST(WindowsRegistry, KeysCompareWithoutCaseAndValuesNeedTheirKey)
{
    auto registry = create_registry();
    std::string const base = test::unique_name("Software\\VelmoraTests\\keys");
    // Creates the missing parents as well; the values set on `base` further down depend on that.
    ASSERT_TRUE(registry->create_key(RegistryRoot::current_user, base + "\\Nested\\Deeper").ok());
    EXPECT_TRUE(registry->open_key(RegistryRoot::current_user, base + "\\NESTED\\deeper").ok());
    // Doubled and trailing separators name the same key.
    EXPECT_TRUE(registry->open_key(RegistryRoot::current_user, base + "\\\\Nested\\").ok());

    // set_string does not create the key it writes to; callers have to call create_key first.
    auto missing = registry->set_string(RegistryRoot::current_user, base + "\\Absent", "name", "data");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(ends_with(missing.error().text, " (os error 2)")) << missing.error().text;

    // Value names ignore case as key names do, so the second write replaces the first and a third
    // spelling finds it.
    ASSERT_TRUE(registry->set_string(RegistryRoot::current_user, base, "Nombre", "camión ✓").ok());
    ASSERT_TRUE(registry->set_string(RegistryRoot::current_user, base, "NOMBRE", "reemplazado").ok());
    auto value = read_value(HKEY_CURRENT_USER, base, "nombre");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text, "reemplazado");

    ASSERT_TRUE(registry->delete_tree(RegistryRoot::current_user, base).ok());
    EXPECT_FALSE(registry->open_key(RegistryRoot::current_user, base + "\\Nested").ok());
}

TEST(WindowsRegistry, APathWithoutAnyKeyNeverReachesTheRoot)
{
    // Uses the real registry directly: behind MovedRegistry an empty path would get the base in
    // front and no longer be empty. Each path here holds no key name, and deleting it as given
    // would mean all of HKEY_CURRENT_USER, so delete_tree has to answer as for a missing key.
    auto registry = create_registry();
    for (std::string const path : { "", "\\", "\\\\" }) {
        auto deleted = registry->delete_tree(RegistryRoot::current_user, path);
        ASSERT_FALSE(deleted.ok()) << path;
        EXPECT_TRUE(ends_with(deleted.error().text, " (os error 2)")) << deleted.error().text;
    }
    EXPECT_TRUE(registry->open_key(RegistryRoot::current_user, "Software").ok());
}

// Windows starts the programs named here when the user signs in. The tests write to the user's
// real key, so each one uses a unique value name.
constexpr char run_key[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Explorer notes here, under the same value name, whether the user has switched a startup entry
// off.
constexpr char approval_key[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

TEST(WindowsAutostart, RunValueStartsTheQuotedProgramWithoutArguments)
{
    std::string const name = test::unique_name("VelmoraTest");
    std::string const program = "C:\\Program Files\\Velmora\\velmora.exe";
    auto autostart = create_autostart(name, program);
    EXPECT_EQ(autostart->is_enabled().value(), false);
    EXPECT_TRUE(autostart->disable().ok()); // nothing to disable

    ASSERT_TRUE(autostart->enable().ok());
    EXPECT_EQ(autostart->is_enabled().value(), true);
    auto value = read_value(HKEY_CURRENT_USER, run_key, name);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    // The quotes keep the space in "Program Files" from splitting the path when Windows runs the
    // line.
    EXPECT_EQ(value->text, "\"" + program + "\"");

    ASSERT_TRUE(autostart->disable().ok());
    EXPECT_EQ(autostart->is_enabled().value(), false);
    EXPECT_FALSE(read_value(HKEY_CURRENT_USER, run_key, name));
    EXPECT_TRUE(autostart->disable().ok());
}

TEST(WindowsAutostart, EntrySwitchedOffInExplorerIsOffUntilEnabledAgain)
{
    std::string const name = test::unique_name("VelmoraTest");
    auto autostart = create_autostart(name, "C:\\velmora.exe");
    ASSERT_TRUE(autostart->enable().ok());

    win::RegKey key;
    // Opens the key, or creates it where Explorer has never written one.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, win::to_wide(approval_key).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                  nullptr, key.out(), nullptr),
        ERROR_SUCCESS);
    // The eleven bytes after the first are zero. The Run value stays in place, so is_enabled can
    // only answer false by looking at this entry too.
    BYTE const switched_off[12] = { 3 };
    ASSERT_EQ(RegSetValueExW(key.get(), win::to_wide(name).c_str(), 0, REG_BINARY, switched_off, sizeof switched_off),
        ERROR_SUCCESS);
    EXPECT_EQ(autostart->is_enabled().value(), false);

    // Enabling has to overrule the switched-off entry; writing the Run value again would not be
    // enough.
    ASSERT_TRUE(autostart->enable().ok());
    EXPECT_EQ(autostart->is_enabled().value(), true);
    ASSERT_TRUE(autostart->disable().ok());
}

} // namespace
} // namespace velmora
