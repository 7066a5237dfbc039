// Golden bytes of a credential, written out by hand from the formats
// relying parties parse.
#include "app/passkey/credential_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace vyre::passkey {
namespace {

// Each byte becomes two lower-case digits, high half first, so 0xa5 gives "a5" and n bytes give 2n
// characters.
std::string hex(const Bytes& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

// Consecutive byte values as hex: hex_run(1, 32) runs from 01 to 20 and hex_run(33, 32) from 21 to
// 40, the two halves of point().
std::string hex_run(int from, int count) {
    Bytes run;
    for (int i = 0; i < count; ++i) run.push_back(static_cast<std::uint8_t>(from + i));
    return hex(run);
}

// A fixed point: X = 01..20, Y = 21..40.
Bytes point() {
    Bytes p{0x04};
    for (int i = 1; i <= 64; ++i) p.push_back(static_cast<std::uint8_t>(i));
    return p;
}

Bytes credential_id() {
    Bytes id;
    for (int i = 0; i < 16; ++i) id.push_back(static_cast<std::uint8_t>(0xa0 + i));
    return id;
}

const std::string kCose = "a5010203262001215820" + hex_run(1, 32) + "225820" + hex_run(33, 32);
const std::string kExampleHash = "a379a6f6eeafb9a55e378c118034e2751e682fab9f2d30ab13d2125586ce1947";

TEST(CredentialBytes, CoseKeyOfAPoint) {
    Bytes cose = cose_public_key(point());
    // 10 bytes, 32 of X, 3 more bytes, then 32 of Y.
    EXPECT_EQ(cose.size(), 77u);
    EXPECT_EQ(hex(cose), kCose);
    // Still 65 bytes long, so the changed first byte alone must cause the empty result. The
    // 64-byte input below has the right first byte and fails on its length.
    Bytes compressed = point();
    compressed[0] = 0x02;
    EXPECT_TRUE(cose_public_key(compressed).empty());
    EXPECT_TRUE(cose_public_key(Bytes(64, 4)).empty());
}

TEST(CredentialBytes, AuthenticatorDataAndAttestationObject) {
    Bytes data = creation_authenticator_data("example.com", kUserPresent | kUserVerified, credential_id(),
                                             cose_public_key(point()));
    // 32 bytes of hash, 1 of flags, 4 and 16 zero bytes, a two-byte length (0x0010 = 16), the
    // 16-byte id and the 77-byte key: 148 in all. Index 32 is therefore the flags byte.
    const std::string expected = kExampleHash + "45" + "00000000" + std::string(32, '0') + "0010" +
                                 hex_run(0xa0, 16) + kCose;
    EXPECT_EQ(data.size(), 148u);
    EXPECT_EQ(hex(data), expected);
    // Presence alone leaves the verified bit off.
    EXPECT_EQ(creation_authenticator_data("example.com", kUserPresent, credential_id(), {})[32], 0x41);

    // {"fmt": "none", "attStmt": {}, "authData": h'…'} with a one-byte length (148).
    EXPECT_EQ(hex(none_attestation_object(data)),
              "a3" "63666d74" "646e6f6e65" "6761747453746d74" "a0" "686175746844617461" "5894" + expected);
}

TEST(CredentialBytes, PublicKeyAsDer) {
    Bytes der = subject_public_key_info(point());
    // A fixed 26-byte prefix followed by the 65 bytes of the point unchanged.
    EXPECT_EQ(der.size(), 91u);
    EXPECT_EQ(hex(der), "3059301306072a8648ce3d020106082a8648ce3d030107034200" + hex(point()));
    EXPECT_TRUE(subject_public_key_info(Bytes{0x04}).empty());
}

}  // namespace
}  // namespace vyre::passkey
