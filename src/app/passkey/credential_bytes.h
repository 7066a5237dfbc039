// The bytes a passkey hands a relying party: its COSE public key, the
// authenticator data, the attestation object of format "none" and the
// public key as DER, exactly as relying parties parse them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vyre::passkey {

using Bytes = std::vector<std::uint8_t>;

// Authenticator-data flags.
inline constexpr std::uint8_t kUserPresent = 0x01, kUserVerified = 0x04, kAttestedData = 0x40;

// The COSE key (EC2, ES256, P-256) of an uncompressed P-256 point (65 bytes,
// 0x04, X, Y): 77 bytes. Empty for anything else.
Bytes cose_public_key(const Bytes& point);

std::array<std::uint8_t, 32> sha256(std::string_view bytes);

// SHA-256 of the relying-party id's UTF-8 bytes.
std::array<std::uint8_t, 32> rp_id_hash(std::string_view rp_id);

// An assertion's authenticator data: the id's hash, `flags`, counter 0.
Bytes assertion_authenticator_data(std::string_view rp_id, std::uint8_t flags);

// A creation's authenticator data: the id's hash, `flags` with the attested
// data bit, counter 0, a zero AAGUID, the credential id and the COSE key.
Bytes creation_authenticator_data(std::string_view rp_id, std::uint8_t flags, const Bytes& credential_id,
                                  const Bytes& cose_key);

// {"fmt": "none", "attStmt": {}, "authData": <bytes>} in CBOR, in that order.
Bytes none_attestation_object(const Bytes& authenticator_data);

// The DER SubjectPublicKeyInfo of an uncompressed P-256 point: 91 bytes.
// Empty for anything else.
Bytes subject_public_key_info(const Bytes& point);

}  // namespace vyre::passkey
