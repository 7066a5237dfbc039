/*
 * Turns bytes into Base64 text and back through one encoder and one decoder, which take the
 * alphabet as an argument. The public functions pick the alphabet and deal with padding: the
 * decoders strip "=" before the shared loop, where it would count as a foreign character. Failure
 * is an empty optional, while empty input gives an empty result both ways.
 */
#include "base/base64.h"

#include <array>

namespace vyre {
namespace {

constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode(const Bytes& bytes, std::string_view alphabet, bool pad) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int shift : {18, 12, 6, 0}) out += alphabet[n >> shift & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One leftover byte gives two characters and two give three, the missing low bits being
        // zero: the single byte 0x4D becomes "TQ", then "==" when padded.
        const std::uint32_t n = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        if (rest == 2) out += alphabet[n >> 6 & 63];
        if (pad) out.append(3 - rest, '=');
    }
    return out;
}

// `text` without padding.
std::optional<Bytes> decode(std::string_view text, std::string_view alphabet) {
    std::array<int, 256> value;
    value.fill(-1);
    for (std::size_t i = 0; i < alphabet.size(); ++i) value[static_cast<unsigned char>(alphabet[i])] = int(i);
    // Four characters carry three bytes; a remainder of one holds only 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    Bytes out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = value[static_cast<unsigned char>(c)];
        if (v < 0) return std::nullopt;
        bits = bits << 6 | std::uint32_t(v);
        if (++count == 4) {
            out.push_back(std::uint8_t(bits >> 16));
            out.push_back(std::uint8_t(bits >> 8));
            out.push_back(std::uint8_t(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 2) {
        // Two characters hold 12 bits, 8 of them data. Refusing nonzero spare bits leaves one
        // final character per value: "TQ" passes, "TR" does not.
        if (bits & 0xF) return std::nullopt;
        out.push_back(std::uint8_t(bits >> 4));
    } else if (count == 3) {
        if (bits & 0x3) return std::nullopt;
        out.push_back(std::uint8_t(bits >> 10));
        out.push_back(std::uint8_t(bits >> 2));
    }
    return out;
}

}  // namespace

std::string base64_encode(const Bytes& bytes) { return encode(bytes, kStandard, true); }
std::string base64url_encode(const Bytes& bytes) { return encode(bytes, kUrl, false); }

std::optional<Bytes> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    return decode(text.substr(0, text.size() - pad), kStandard);
}

std::optional<Bytes> base64url_decode(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    return decode(text, kUrl);
}

}  // namespace vyre
