/*
 * Packs a hand-over into one flat byte message and unpacks it again. The message is the magic, the
 * argument count, each argument as a length followed by its bytes, and the working directory in
 * the same form. Reading runs through a cursor that moves forward past each piece it accepts, and
 * the first piece that does not fit ends the decoding with no result.
 */
#include "platform/single_instance.h"

#include <cstdint>

namespace velmora {

namespace {

constexpr std::string_view magic = "VELMORA-HANDOVER-1";

void put_u32(std::string& out, std::uint32_t value)
{
    // Lowest byte first whatever the machine's own order: 258 goes out as 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void put_text(std::string& out, std::string_view text)
{
    put_u32(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

class Reader {
public:
    explicit Reader(std::string_view data)
        : m_data(data)
    { }

    std::optional<std::uint32_t> u32()
    {
        if (m_data.size() < 4)
            return std::nullopt;
        std::uint32_t value = 0;
        // The step through uint8_t keeps a byte such as 0xFF from being sign-extended over the
        // higher bits where char is signed.
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(m_data[i])) << (8 * i);
        m_data.remove_prefix(4);
        return value;
    }

    std::optional<std::string> text()
    {
        auto size = u32();
        // Compared before the copy, since substr would quietly shorten a text that runs past the
        // end.
        if (!size || *size > m_data.size())
            return std::nullopt;
        std::string value(m_data.substr(0, *size));
        m_data.remove_prefix(*size);
        return value;
    }

    bool take(std::string_view expected)
    {
        if (!m_data.starts_with(expected))
            return false;
        m_data.remove_prefix(expected.size());
        return true;
    }

    bool at_end() const { return m_data.empty(); }
    std::size_t left() const { return m_data.size(); }

private:
    std::string_view m_data;
};

} // namespace

std::string encode_hand_over(HandOver const& hand_over)
{
    std::string out(magic);
    put_u32(out, static_cast<std::uint32_t>(hand_over.arguments.size()));
    for (auto const& argument : hand_over.arguments)
        put_text(out, argument);
    put_text(out, hand_over.working_directory);
    return out;
}

std::optional<HandOver> decode_hand_over(std::string_view message)
{
    if (message.size() > max_hand_over_bytes)
        return std::nullopt;
    Reader reader(message);
    if (!reader.take(magic))
        return std::nullopt;
    auto count = reader.u32();
    // Each argument takes at least its four length bytes, so a count beyond that is a lie.
    if (!count || *count > reader.left() / 4)
        return std::nullopt;
    HandOver hand_over;
    hand_over.arguments.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto argument = reader.text();
        if (!argument)
            return std::nullopt;
        hand_over.arguments.push_back(std::move(*argument));
    }
    auto directory = reader.text();
    // Bytes left over after the directory make the whole message invalid.
    if (!directory || !reader.at_end())
        return std::nullopt;
    hand_over.working_directory = std::move(*directory);
    return hand_over;
}

} // namespace velmora
