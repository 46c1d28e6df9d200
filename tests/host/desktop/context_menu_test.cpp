/*
 * Checks the commands that register, look up and remove the file context menu in the registry. The
 * in-memory registry sends each operation through one step function that counts it, notes a root
 * other than the current user and can make it fail, so tests can assert the written layout and
 * where a run stopped. Its delete is refused, so the round trip of register, look up and
 * unregister runs over a file registry in a temporary folder instead.
 */
#include "desktop/context_menu.h"

#include "platform/linux/file_registry.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

// Records the registry as a map of "key|value name" to data, and can fail its n-th operation.
class RecordingRegistry final : public Registry {
public:
    Result<void> create_key(RegistryRoot root, std::string const& path) override
    {
        if (auto failed = step(root))
            return *failed;
        keys.insert(path);
        return {};
    }
    Result<void> set_string(
        RegistryRoot root, std::string const& path, std::string const& name, std::string const& data) override
    {
        if (auto failed = step(root))
            return *failed;
        // A value needs its key first, so registering must create a key before writing into it.
        if (!keys.contains(path))
            return make_error("missing key " + path);
        values[path + "|" + name] = data;
        return {};
    }
    Result<void> open_key(RegistryRoot root, std::string const& path) override
    {
        if (auto failed = step(root))
            return *failed;
        return keys.contains(path) ? Result<void>() : Result<void>(make_error("absent"));
    }
    Result<void> delete_tree(RegistryRoot root, std::string const& path) override
    {
        if (auto failed = step(root))
            return *failed;
        return make_error("not used here " + path);
    }

    std::set<std::string> keys;
    std::map<std::string, std::string> values;
    int fail_at { -1 };
    int operations { 0 };
    bool outside_current_user { false };

private:
    std::optional<Error> step(RegistryRoot root)
    {
        outside_current_user |= root != RegistryRoot::current_user;
        // The old count is compared and then raised, so fail_at is zero-based, a failed operation
        // is counted too, and -1 never matches.
        if (operations++ == fail_at)
            return make_error("Acceso denegado. (os error 5)");
        return std::nullopt;
    }
};

std::string const program = "/opt/Velmora Desktop/velmora";
std::string const verb = "Software\\Classes\\*\\shell\\Velmora";

// Map keys that end in the bar stand for a registry key's default value. The program path contains
// a space, so the command lines need the quotes around it to pass it as one word.
std::map<std::string, std::string> expected_layout()
{
    return {
        { verb + "|MUIVerb", "Velmora" },
        { verb + "|Icon", program + ",0" },
        { verb + "|SubCommands", "" },
        { verb + "\\shell\\01_attach|", "Enviar a Velmora" },
        { verb + "\\shell\\01_attach\\command|", "\"" + program + "\" --file \"%1\" --action attach" },
        { verb + "\\shell\\02_summarize|", "Resúmelo" },
        { verb + "\\shell\\02_summarize\\command|", "\"" + program + "\" --file \"%1\" --action summarize" },
        { verb + "\\shell\\03_explain|", "Explícame esto" },
        { verb + "\\shell\\03_explain\\command|", "\"" + program + "\" --file \"%1\" --action explain" },
    };
}

TEST(ContextMenu, RegisterWritesTheLayoutUnderTheCurrentUser)
{
    RecordingRegistry registry;
    ASSERT_EQ(desktop_register_context_menu(registry, program).value(), Json(nullptr));
    ASSERT_EQ(desktop_register_context_menu(registry, program).value(), Json(nullptr)) << "twice";
    EXPECT_EQ(registry.values, expected_layout());
    EXPECT_FALSE(registry.outside_current_user);
}

TEST(ContextMenu, FirstFailureEndsTheRunAndKeepsWhatWasWritten)
{
    RecordingRegistry registry;
    registry.fail_at = 5; // create key, 3 values, create 01_attach, then its default value fails
    auto result = desktop_register_context_menu(registry, program);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, "Acceso denegado. (os error 5)");
    // Nothing is rolled back: the three values on the top key stay, and the count of 6 shows that
    // no operation followed the failed one.
    EXPECT_EQ(registry.values.size(), 3u);
    EXPECT_EQ(registry.operations, 6);
}

TEST(ContextMenu, NoProgramPathWritesNothing)
{
    RecordingRegistry registry;
    // The program path arrives as a result; its error is returned as it is before the registry is
    // touched.
    auto result = desktop_register_context_menu(registry, make_error("No such file or directory (os error 2)"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, "No such file or directory (os error 2)");
    EXPECT_EQ(registry.operations, 0);
}

TEST(ContextMenu, IsRegisteredReadsEveryFailureAsFalse)
{
    RecordingRegistry registry;
    EXPECT_EQ(desktop_is_context_menu_registered(registry).value(), Json(false));
    registry.keys.insert(verb);
    EXPECT_EQ(desktop_is_context_menu_registered(registry).value(), Json(true)) << "top key alone";
    // The count is the index of the next operation, so the lookup below is the one that fails, and
    // its error is answered as false.
    registry.fail_at = registry.operations;
    EXPECT_EQ(desktop_is_context_menu_registered(registry).value(), Json(false));
}

TEST(ContextMenu, RoundTripOnTheFileStandIn)
{
    testing::TempFolder folder;
    auto registry = create_file_registry(folder.path());
    EXPECT_EQ(desktop_is_context_menu_registered(*registry).value(), Json(false));
    ASSERT_TRUE(desktop_register_context_menu(*registry, program).ok());
    EXPECT_EQ(desktop_is_context_menu_registered(*registry).value(), Json(true));
    ASSERT_EQ(desktop_unregister_context_menu(*registry).value(), Json(nullptr));
    EXPECT_EQ(desktop_is_context_menu_registered(*registry).value(), Json(false));
    // Unlike registering, unregistering twice is an error, since the tree is already gone.
    auto again = desktop_unregister_context_menu(*registry);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().text, "El sistema no puede encontrar el archivo especificado. (os error 2)");
}

} // namespace
} // namespace velmora
