#include "platform/base64.h"

#include <cstdint>

namespace velmora {

// Written out rather than taken from OpenSSL: its encoder is constant-time and several times slower,
// which a 150 MiB upload would feel, and nothing here is secret.
void base64_encode_into(void const* data, std::size_t size, char* out)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    auto const* in = static_cast<std::uint8_t const*>(data);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        std::uint32_t const group = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        out[0] = alphabet[group >> 18];
        out[1] = alphabet[(group >> 12) & 63];
        out[2] = alphabet[(group >> 6) & 63];
        out[3] = alphabet[group & 63];
        out += 4;
    }
    if (std::size_t const rest = size - i; rest > 0) {
        std::uint32_t group = std::uint32_t(in[i]) << 16;
        if (rest == 2)
            group |= std::uint32_t(in[i + 1]) << 8;
        out[0] = alphabet[group >> 18];
        out[1] = alphabet[(group >> 12) & 63];
        out[2] = rest == 2 ? alphabet[(group >> 6) & 63] : '=';
        out[3] = '=';
        out += 4;
    }
    *out = '\0';
}

std::string base64_encode(void const* data, std::size_t size)
{
    std::string text(base64_length(size), '\0');
    // The string's own terminator takes the NUL written after the last character.
    base64_encode_into(data, size, text.data());
    return text;
}

std::string base64_json_string(void const* data, std::size_t size)
{
    std::string json(base64_length(size) + 2, '"');
    base64_encode_into(data, size, json.data() + 1);
    json.back() = '"'; // the encoder's closing NUL landed here
    return json;
}

void Base64JsonBuilder::append_encoded(char const* data, std::size_t size)
{
    std::size_t const at = m_json.size();
    m_json.resize(at + base64_length(size));
    // The closing NUL lands on the string's own terminator.
    base64_encode_into(data, size, m_json.data() + at);
}

void Base64JsonBuilder::add(std::string_view piece)
{
    while (m_carried > 0 && m_carried < 3 && !piece.empty()) {
        m_carry[m_carried++] = piece.front();
        piece.remove_prefix(1);
    }
    if (m_carried == 3) {
        append_encoded(m_carry, 3);
        m_carried = 0;
    }
    std::size_t const whole = piece.size() / 3 * 3;
    append_encoded(piece.data(), whole);
    for (char c : piece.substr(whole))
        m_carry[m_carried++] = c;
}

std::string Base64JsonBuilder::finish() &&
{
    append_encoded(m_carry, m_carried);
    m_carried = 0;
    m_json.push_back('"');
    return std::move(m_json);
}

} // namespace velmora
