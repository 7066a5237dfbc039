// A passkey's P-256 key. Its private part exists in the clear only while a
// key is made or used: what the store keeps is the key reference, the private
// scalar sealed with AES-256-GCM under the wrap key from the Secret Service.
// Everything here blocks briefly and runs on worker threads.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/passkey/credential_bytes.h"

namespace vyre::passkey {

inline constexpr std::size_t kWrapKeySize = 32;

struct NewKey {
    Bytes public_key;  // 65 bytes: 0x04, X, Y
    Bytes reference;   // opaque; only this module reads it
};

// A new key pair, its private part sealed under `wrap_key` (32 bytes).
// Nothing, after one log line, when OpenSSL fails or the wrap key is not
// 32 bytes.
std::optional<NewKey> create_key(const Bytes& wrap_key);

// The DER (X9.62) ECDSA signature over SHA-256 of `message` by the key that
// `reference` seals. Nothing, after one log line, when the reference is not
// one this wrap key sealed (any changed byte fails the check) or signing fails.
std::optional<Bytes> sign_with_stored_key(const Bytes& reference, const Bytes& wrap_key, const Bytes& message);

// "[Vyre] Passkey {label} failed: {code}". Codes only: never key material.
void log_security_error(std::string_view label, long code);

// Overwrites `secret` where it lies, in a way the compiler keeps.
void wipe(Bytes& secret);

// `n` bytes from OpenSSL's generator; nothing when it has no entropy.
std::optional<Bytes> random_bytes(std::size_t n);

}  // namespace vyre::passkey
