#pragma once

// The one way fallible operations report failure: a value, or the text that is shown to the caller
// as it stands (a Spanish message of the program, or the system's own error text).

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace velmora {

struct Error {
    std::string text;
};

inline Error make_error(std::string text) { return Error { std::move(text) }; }

template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    { }
    Result(Error error)
        : m_state(std::in_place_index<1>, std::move(error))
    { }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    T const& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }

    Error const& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error))
        , m_failed(true)
    { }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    Error const& error() const { return m_error; }

private:
    Error m_error;
    bool m_failed { false };
};

} // namespace velmora

// Early return for a failed Result, so a run of fallible steps reads as the steps themselves:
//     VELMORA_TRY(auto tree, load(root));   // `tree` holds the value; a failure returns its error
//     VELMORA_TRY_VOID(save(root, tree));   // a Result<void>, or one whose value is not needed
// The enclosing function returns a Result of any type, since an Error converts to each. Each use is
// a statement of its own: not the lone body of an unbraced if or loop.
#define VELMORA_TRY_JOIN_(a, b) a##b
#define VELMORA_TRY_NAME_(line) VELMORA_TRY_JOIN_(velmora_try_result_, line)
#define VELMORA_TRY(declaration, expression)                                                                           \
    auto VELMORA_TRY_NAME_(__LINE__) = (expression);                                                                   \
    if (!VELMORA_TRY_NAME_(__LINE__))                                                                                  \
        return VELMORA_TRY_NAME_(__LINE__).error();                                                                    \
    declaration = std::move(VELMORA_TRY_NAME_(__LINE__)).value()
#define VELMORA_TRY_VOID(expression)                                                                                   \
    if (auto VELMORA_TRY_NAME_(__LINE__) = (expression); !VELMORA_TRY_NAME_(__LINE__))                                 \
    return VELMORA_TRY_NAME_(__LINE__).error()
