#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// Length of the standard, padded Base64 form of `size` bytes.
constexpr std::size_t base64_length(std::size_t size) { return (size + 2) / 3 * 4; }

// Writes the standard Base64 form (A-Z, a-z, 0-9, "+", "/", padded with "=") of the bytes to
// `out`, which must hold base64_length(size) + 1 characters (the last one is overwritten with NUL).
void base64_encode_into(void const* data, std::size_t size, char* out);

std::string base64_encode(void const* data, std::size_t size);

// The Base64 form as a JSON string (in quotes), built in place: none of its characters needs escaping.
std::string base64_json_string(void const* data, std::size_t size);

// Builds the JSON string of the Base64 form from pieces of any size, holding back at most two bytes
// between them, so the whole input never needs to be in memory at once.
class Base64JsonBuilder {
public:
    Base64JsonBuilder() { m_json.push_back('"'); }

    void reserve_for(std::size_t size) { m_json.reserve(base64_length(size) + 2); }
    void add(std::string_view piece);
    std::string finish() &&;

private:
    void append_encoded(char const* data, std::size_t size);

    std::string m_json;
    char m_carry[3] {};
    std::size_t m_carried { 0 };
};

} // namespace velmora
