/*
 * Builds the byte layouts of a passkey by appending to a vector. The small CBOR writers at the top
 * emit one item, or just its head, and the public functions call them in the order the bytes must
 * appear. The creation data extends the assertion data, and the attestation object wraps the
 * result whole.
 */
#include "app/passkey/credential_bytes.h"

#include <glib.h>

namespace vyre::passkey {
namespace {

constexpr std::size_t kPointSize = 65;

// Size first: the test stops there for an empty vector, before point[0] is read.
bool is_uncompressed_point(const Bytes& point) { return point.size() == kPointSize && point[0] == 0x04; }

// A CBOR head in its shortest form.
void head(Bytes& out, std::uint8_t major, std::uint64_t value) {
    // The major type fills the top three bits, a small value the low five: a map (major 5) of 3
    // pairs is 0xa0 | 3 = 0xa3.
    const std::uint8_t type = static_cast<std::uint8_t>(major << 5);
    int bytes = 0;
    if (value < 24) {
        out.push_back(static_cast<std::uint8_t>(type | value));
        return;
    } else if (value < 0x100) {
        // 24 to 27 in the low bits announce 1, 2, 4 or 8 bytes of value. A byte string of 65 bytes
        // starts 0x58 0x41.
        out.push_back(type | 24);
        bytes = 1;
    } else if (value < 0x10000) {
        out.push_back(type | 25);
        bytes = 2;
    } else if (value < 0x100000000ull) {
        out.push_back(type | 26);
        bytes = 4;
    } else {
        out.push_back(type | 27);
        bytes = 8;
    }
    // Most significant byte first: 300 gives 0x01, then 0x2c.
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void integer(Bytes& out, std::int64_t value) {
    // CBOR stores a negative n as -1 - n under major type 1: -7 becomes 6, the single byte 0x26.
    if (value >= 0) head(out, 0, static_cast<std::uint64_t>(value));
    else head(out, 1, static_cast<std::uint64_t>(-1 - value));
}

void byte_string(Bytes& out, const std::uint8_t* data, std::size_t size) {
    head(out, 2, size);
    out.insert(out.end(), data, data + size);
}

void text_string(Bytes& out, std::string_view text) {
    head(out, 3, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

Bytes cose_public_key(const Bytes& point) {
    if (!is_uncompressed_point(point)) return {};
    Bytes out;
    // One byte for the map, six for the three small pairs, and twice 1 + 2 + 32 for the
    // coordinates: 1 + 6 + 70 = 77.
    head(out, 5, 5);
    integer(out, 1), integer(out, 2);    // key type: EC2
    integer(out, 3), integer(out, -7);   // algorithm: ES256
    integer(out, -1), integer(out, 1);   // curve: P-256
    // X is bytes 1 to 32 of the point, Y bytes 33 to 64; byte 0 is the 0x04 mark.
    integer(out, -2), byte_string(out, point.data() + 1, 32);
    integer(out, -3), byte_string(out, point.data() + 33, 32);
    return out;
}

std::array<std::uint8_t, 32> rp_id_hash(std::string_view rp_id) { return sha256(rp_id); }

std::array<std::uint8_t, 32> sha256(std::string_view bytes) {
    std::array<std::uint8_t, 32> digest{};
    GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(sum, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
    // GLib reads the buffer's size from this and writes the digest's length back.
    gsize length = digest.size();
    g_checksum_get_digest(sum, digest.data(), &length);
    g_checksum_free(sum);
    return digest;
}

Bytes assertion_authenticator_data(std::string_view rp_id, std::uint8_t flags) {
    Bytes out;
    const auto hash = rp_id_hash(rp_id);
    out.insert(out.end(), hash.begin(), hash.end());
    out.push_back(flags);
    out.insert(out.end(), 4, 0);  // signature counter
    return out;
}

Bytes creation_authenticator_data(std::string_view rp_id, std::uint8_t flags, const Bytes& credential_id,
                                  const Bytes& cose_key) {
    // The flag tells a parser that the fields appended below are there; without it they would be
    // stray bytes.
    Bytes out = assertion_authenticator_data(rp_id, flags | kAttestedData);
    out.insert(out.end(), 16, 0);  // AAGUID
    // The id's length in two bytes, high one first: 16 gives 0x00 0x10.
    out.push_back(static_cast<std::uint8_t>(credential_id.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(credential_id.size()));
    out.insert(out.end(), credential_id.begin(), credential_id.end());
    out.insert(out.end(), cose_key.begin(), cose_key.end());
    return out;
}

Bytes none_attestation_object(const Bytes& authenticator_data) {
    Bytes out;
    head(out, 5, 3);
    text_string(out, "fmt");
    text_string(out, "none");
    text_string(out, "attStmt");
    // An empty map, the single byte 0xa0: format "none" carries no statement.
    head(out, 5, 0);
    text_string(out, "authData");
    byte_string(out, authenticator_data.data(), authenticator_data.size());
    return out;
}

Bytes subject_public_key_info(const Bytes& point) {
    if (!is_uncompressed_point(point)) return {};
    // SEQUENCE { SEQUENCE { id-ecPublicKey, prime256v1 }, BIT STRING { 0 unused bits, point } }
    static constexpr std::uint8_t kPrefix[] = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48,
                                               0xce, 0x3d, 0x02, 0x01, 0x06, 0x08, 0x2a, 0x86, 0x48,
                                               0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00};
    // The prefix is fixed, its lengths included, so it fits only a 65-byte point: 26 + 65 = 91.
    Bytes out(std::begin(kPrefix), std::end(kPrefix));
    out.insert(out.end(), point.begin(), point.end());
    return out;
}

}  // namespace vyre::passkey
