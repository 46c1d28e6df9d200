/*
 * Turns the JSON payload of a desktop command into a typed struct whose members a command body can
 * read directly. A member's type chooses its argument kind through kind_of, and the struct's
 * ArgumentFields list pairs each wire key with a member pointer. decode_arguments walks that list
 * at run time, while argument_specs turns the same list into a constant array at compile time. A
 * new argument therefore needs both a struct member and a list entry; a member left out of the
 * list compiles and silently keeps its starting value.
 */
#pragma once

// The JSON arguments of the desktop commands as typed structs, each bound to its keys and kinds in
// decoding order. The binding is the one source of both the decoding and the command table's
// argument list, so the two cannot disagree.

#include "desktop/arguments.h"
#include "desktop/policy_state.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace velmora {

// For commands without arguments: its field list is empty, so decoding reads no key and cannot
// fail.
struct NoArgs { };

// Members are snake_case while the wire keys are the camelCase strings in ArgumentFields, so
// renaming a member does not change the key that callers send.
struct MeshUpArgs {
    std::string management_url;
    std::string setup_key;
};

struct SessionStoreArgs {
    std::string value;
};

struct StageShowArgs {
    double width { 0 };
    double height { 0 };
    // Null is a valid value for x and y, unlike for width and height: the optional type selects
    // i32_or_null, and an empty optional reaches the stage_show operation as it is.
    std::optional<std::int32_t> x;
    std::optional<std::int32_t> y;
};

struct StageSetAnchoredArgs {
    bool anchored { false };
};

struct StageOpenWithSystemArgs {
    std::string url;
    std::string name;
};

struct DesktopOpenUrlArgs {
    std::string url;
};

struct DesktopOpenExternalArgs {
    std::string url;
};

struct DesktopOpenAppArgs {
    std::string name;
};

struct DesktopPasteTextArgs {
    std::string text;
};

struct DesktopWriteClipboardArgs {
    std::string text;
};

struct DesktopReadTextFileArgs {
    std::string path;
};

// Same shape as DesktopReadTextFileArgs but a type of its own, since ArgumentFields is looked up
// by type and each command keeps its own list.
struct DesktopReadFileBase64Args {
    std::string path;
};

struct DesktopReadUploadBase64Args {
    std::string path;
};

struct DesktopSetTrayIconArgs {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
};

struct DesktopSetAutostartArgs {
    bool enable { false };
};

struct DesktopSetTitlebarThemeArgs {
    bool dark { false };
};

// ClientPolicy (desktop/policy_state.h) is the argument struct of desktop_set_policy.

template<typename T>
constexpr ArgumentKind kind_of();
// The primary template above has no body, so a member whose type has no specialisation here stops
// the build instead of being decoded as the wrong kind.
template<>
constexpr ArgumentKind kind_of<std::string>()
{
    return ArgumentKind::text;
}
template<>
constexpr ArgumentKind kind_of<bool>()
{
    return ArgumentKind::boolean;
}
template<>
constexpr ArgumentKind kind_of<std::uint32_t>()
{
    return ArgumentKind::u32;
}
template<>
constexpr ArgumentKind kind_of<double>()
{
    return ArgumentKind::number;
}
template<>
constexpr ArgumentKind kind_of<std::optional<std::int32_t>>()
{
    return ArgumentKind::i32_or_null;
}
template<>
constexpr ArgumentKind kind_of<std::vector<std::string>>()
{
    return ArgumentKind::text_list;
}
// A set and a vector of strings share one kind on the wire; only assign_argument tells them apart,
// by the type of the target.
template<>
constexpr ArgumentKind kind_of<std::set<std::string>>()
{
    return ArgumentKind::text_list;
}
template<>
constexpr ArgumentKind kind_of<std::vector<std::uint8_t>>()
{
    return ArgumentKind::bytes;
}

// Ties one key to one member. The kind is derived from T, so changing a member's type changes both
// how it is decoded and what the command table lists.
template<typename Args, typename T>
struct Field {
    static constexpr ArgumentKind kind = kind_of<T>();
    std::string_view key;
    T Args::*member;
};

// Deduces Args and T from the member pointer, so a list entry names just the key and the member.
template<typename Args, typename T>
constexpr Field<Args, T> field(std::string_view key, T Args::*member)
{
    return { key, member };
}

// The keys of each struct, in decoding order.
template<typename Args>
struct ArgumentFields;

template<>
struct ArgumentFields<NoArgs> {
    static constexpr std::tuple<> list {};
};
template<>
struct ArgumentFields<MeshUpArgs> {
    // The order shows in the errors: when both keys are bad, only the failure of managementUrl is
    // reported.
    static constexpr std::tuple list { field("managementUrl", &MeshUpArgs::management_url),
        field("setupKey", &MeshUpArgs::setup_key) };
};
template<>
struct ArgumentFields<SessionStoreArgs> {
    static constexpr std::tuple list { field("value", &SessionStoreArgs::value) };
};
template<>
struct ArgumentFields<StageShowArgs> {
    static constexpr std::tuple list { field("width", &StageShowArgs::width), field("height", &StageShowArgs::height),
        field("x", &StageShowArgs::x), field("y", &StageShowArgs::y) };
};
template<>
struct ArgumentFields<StageSetAnchoredArgs> {
    static constexpr std::tuple list { field("anchored", &StageSetAnchoredArgs::anchored) };
};
template<>
struct ArgumentFields<StageOpenWithSystemArgs> {
    static constexpr std::tuple list { field("url", &StageOpenWithSystemArgs::url),
        field("name", &StageOpenWithSystemArgs::name) };
};
template<>
struct ArgumentFields<DesktopOpenUrlArgs> {
    static constexpr std::tuple list { field("url", &DesktopOpenUrlArgs::url) };
};
template<>
struct ArgumentFields<DesktopOpenExternalArgs> {
    static constexpr std::tuple list { field("url", &DesktopOpenExternalArgs::url) };
};
template<>
struct ArgumentFields<DesktopOpenAppArgs> {
    static constexpr std::tuple list { field("name", &DesktopOpenAppArgs::name) };
};
template<>
struct ArgumentFields<DesktopPasteTextArgs> {
    static constexpr std::tuple list { field("text", &DesktopPasteTextArgs::text) };
};
template<>
struct ArgumentFields<DesktopWriteClipboardArgs> {
    static constexpr std::tuple list { field("text", &DesktopWriteClipboardArgs::text) };
};
template<>
struct ArgumentFields<DesktopReadTextFileArgs> {
    static constexpr std::tuple list { field("path", &DesktopReadTextFileArgs::path) };
};
template<>
struct ArgumentFields<DesktopReadFileBase64Args> {
    static constexpr std::tuple list { field("path", &DesktopReadFileBase64Args::path) };
};
template<>
struct ArgumentFields<DesktopReadUploadBase64Args> {
    static constexpr std::tuple list { field("path", &DesktopReadUploadBase64Args::path) };
};
template<>
struct ArgumentFields<DesktopSetTrayIconArgs> {
    static constexpr std::tuple list { field("rgba", &DesktopSetTrayIconArgs::rgba),
        field("width", &DesktopSetTrayIconArgs::width), field("height", &DesktopSetTrayIconArgs::height) };
};
template<>
struct ArgumentFields<DesktopSetAutostartArgs> {
    static constexpr std::tuple list { field("enable", &DesktopSetAutostartArgs::enable) };
};
template<>
struct ArgumentFields<DesktopSetTitlebarThemeArgs> {
    static constexpr std::tuple list { field("dark", &DesktopSetTitlebarThemeArgs::dark) };
};
template<>
struct ArgumentFields<ClientPolicy> {
    static constexpr std::tuple list { field("verbs", &ClientPolicy::verbs),
        field("strictApps", &ClientPolicy::strict_apps), field("allowedApps", &ClientPolicy::allowed_apps) };
};

// The struct's keys and kinds, in decoding order, as the command table lists them.
template<typename Args>
inline constexpr auto argument_specs = std::apply(
    [](auto const&... fields) {
        // Expands the tuple into one spec per field. For MeshUpArgs this gives an array of two,
        // managementUrl and setupKey, both of kind text; for NoArgs the array has length zero.
        return std::array<ArgumentSpec, sizeof...(fields)> { ArgumentSpec { fields.key, fields.kind }... };
    },
    ArgumentFields<Args>::list);

namespace detail {

// Relies on decode_argument having produced the alternative that belongs to the field's kind;
// std::get throws when the value holds another one.
template<typename T>
void assign_argument(T& target, ArgumentValue&& value)
{
    target = std::get<T>(std::move(value));
}

// As a non-template this overload wins over the one above for sets. The value arrives as a vector,
// its strings are moved into the set, and repeated strings collapse into one.
inline void assign_argument(std::set<std::string>& target, ArgumentValue&& value)
{
    auto texts = std::get<std::vector<std::string>>(std::move(value));
    target = std::set<std::string>(std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
}

} // namespace detail

// Decodes the keys in order; the first that fails ends decoding, and the later keys are not read.
template<typename Args>
Result<Args> decode_arguments(Payload const& payload, std::string_view command)
{
    Args args {};
    std::optional<Error> failure;
    auto decode_one = [&](auto const& field) {
        auto value = decode_argument(payload, command, ArgumentSpec { field.key, field.kind });
        if (!value) {
            failure = value.error();
            return false;
        }
        detail::assign_argument(args.*field.member, std::move(value).value());
        return true;
    };
    // The && fold runs left to right and stops at the first false. For StageShowArgs, a bad height
    // means that x and y are never looked up.
    std::apply(
        [&](auto const&... fields) { static_cast<void>((decode_one(fields) && ...)); }, ArgumentFields<Args>::list);
    // Members decoded before the failure are dropped with args, so a caller gets a fully decoded
    // struct or an error, nothing in between.
    if (failure)
        return *failure;
    return args;
}

} // namespace velmora
