#include "app/passkey/passkey_keys.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <array>
#include <memory>
#include <string>

#include "base/log.h"

namespace vyre::passkey {
namespace {

// Reference layout: version, nonce, sealed scalar, tag.
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kNonceSize = 12, kScalarSize = 32, kTagSize = 16;
constexpr std::size_t kReferenceSize = 1 + kNonceSize + kScalarSize + kTagSize;
// Binds the sealed bytes to this format, so that no other blob sealed under
// the same wrap key passes for a key.
constexpr std::string_view kAad = "Vyre passkey P-256 scalar, AES-256-GCM, v1";

// Our codes, for failures OpenSSL has no code for.
enum Code : long {
    kWrongWrapKey = 1,
    kMalformedReference = 2,
    kNotSealedHere = 3,
    kUnexpectedPoint = 4,
};

// OpenSSL's code for the failure just seen, else ours; leaves the thread's
// error queue empty for the next operation.
long failure_code(long ours) {
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    return e != 0 ? static_cast<long>(e) : ours;
}

struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
    void operator()(BIGNUM* p) const { BN_clear_free(p); }
    void operator()(EC_GROUP* p) const { EC_GROUP_free(p); }
    void operator()(EC_POINT* p) const { EC_POINT_free(p); }
    void operator()(OSSL_PARAM_BLD* p) const { OSSL_PARAM_BLD_free(p); }
    // The scalar sits in the secure part, which this wipes.
    void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Free>;

// The private scalar, wiped however the scope ends.
struct Scalar {
    std::array<std::uint8_t, kScalarSize> bytes{};
    ~Scalar() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// AES-256-GCM one way or the other over exactly one scalar's worth of bytes.
bool gcm(bool seal, const Bytes& wrap_key, const std::uint8_t* nonce, const std::uint8_t* in, std::uint8_t* out,
         std::uint8_t* tag) {
    Owned<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    const auto* aad = reinterpret_cast<const unsigned char*>(kAad.data());
    if (!ctx) return false;
    if (seal) {
        return EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, wrap_key.data(), nonce) == 1 &&
               EVP_EncryptUpdate(ctx.get(), nullptr, &len, aad, static_cast<int>(kAad.size())) == 1 &&
               EVP_EncryptUpdate(ctx.get(), out, &len, in, kScalarSize) == 1 &&
               EVP_EncryptFinal_ex(ctx.get(), out + len, &len) == 1 &&
               EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    }
    return EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, wrap_key.data(), nonce) == 1 &&
           EVP_DecryptUpdate(ctx.get(), nullptr, &len, aad, static_cast<int>(kAad.size())) == 1 &&
           EVP_DecryptUpdate(ctx.get(), out, &len, in, kScalarSize) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
           EVP_DecryptFinal_ex(ctx.get(), out + len, &len) == 1;
}

// The key pair of a scalar, its public point derived again (OpenSSL would
// leave it out), so that the key OpenSSL signs with is a whole one.
Owned<EVP_PKEY> key_from_scalar(const Scalar& scalar) {
    Owned<BIGNUM> priv(BN_secure_new());
    Owned<EC_GROUP> group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
    if (!priv || !group || !BN_bin2bn(scalar.bytes.data(), kScalarSize, priv.get())) return nullptr;
    Owned<EC_POINT> point(EC_POINT_new(group.get()));
    std::uint8_t pub[65];
    if (!point || EC_POINT_mul(group.get(), point.get(), priv.get(), nullptr, nullptr, nullptr) != 1 ||
        EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED, pub, sizeof pub, nullptr) !=
            sizeof pub)
        return nullptr;
    Owned<OSSL_PARAM_BLD> build(OSSL_PARAM_BLD_new());
    if (!build || OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, "P-256", 0) != 1 ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PRIV_KEY, priv.get()) != 1 ||
        OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, pub, sizeof pub) != 1)
        return nullptr;
    Owned<OSSL_PARAM> params(OSSL_PARAM_BLD_to_param(build.get()));
    Owned<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_KEYPAIR, params.get()) != 1)
        return nullptr;
    return Owned<EVP_PKEY>(key);
}

}  // namespace

std::optional<NewKey> create_key(const Bytes& wrap_key) {
    if (wrap_key.size() != kWrapKeySize) {
        log_security_error("key creation", kWrongWrapKey);
        return std::nullopt;
    }
    Owned<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    Scalar scalar;
    BIGNUM* priv = nullptr;
    if (!key || EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_PRIV_KEY, &priv) != 1) {
        log_security_error("key creation", failure_code(0));
        return std::nullopt;
    }
    const bool fits = BN_bn2binpad(priv, scalar.bytes.data(), kScalarSize) == kScalarSize;
    BN_clear_free(priv);

    NewKey out;
    out.reference.assign(kReferenceSize, 0);
    std::uint8_t* nonce = out.reference.data() + 1;
    std::uint8_t* sealed = nonce + kNonceSize;
    out.reference[0] = kVersion;
    if (!fits || RAND_bytes(nonce, kNonceSize) != 1 ||
        !gcm(true, wrap_key, nonce, scalar.bytes.data(), sealed, sealed + kScalarSize)) {
        log_security_error("key creation", failure_code(0));
        return std::nullopt;
    }

    out.public_key.assign(65, 0);
    std::size_t size = 0;
    if (EVP_PKEY_get_octet_string_param(key.get(), OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, out.public_key.data(),
                                        out.public_key.size(), &size) != 1) {
        log_security_error("public key export", failure_code(0));
        return std::nullopt;
    }
    if (size != 65 || out.public_key[0] != 0x04) {
        log_security_error("public key export", kUnexpectedPoint);
        return std::nullopt;
    }
    return out;
}

std::optional<Bytes> sign_with_stored_key(const Bytes& reference, const Bytes& wrap_key, const Bytes& message) {
    if (wrap_key.size() != kWrapKeySize) {
        log_security_error("key rebuild", kWrongWrapKey);
        return std::nullopt;
    }
    if (reference.size() != kReferenceSize || reference[0] != kVersion) {
        log_security_error("key rebuild", kMalformedReference);
        return std::nullopt;
    }
    const std::uint8_t* nonce = reference.data() + 1;
    const std::uint8_t* sealed = nonce + kNonceSize;
    std::array<std::uint8_t, kTagSize> tag;
    std::copy(sealed + kScalarSize, sealed + kScalarSize + kTagSize, tag.begin());
    Scalar scalar;
    if (!gcm(false, wrap_key, nonce, sealed, scalar.bytes.data(), tag.data())) {
        log_security_error("key rebuild", failure_code(kNotSealedHere));
        return std::nullopt;
    }
    Owned<EVP_PKEY> key = key_from_scalar(scalar);
    if (!key) {
        log_security_error("key rebuild", failure_code(0));
        return std::nullopt;
    }

    Owned<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    std::size_t size = 0;
    Bytes signature;
    if (!ctx || EVP_DigestSignInit_ex(ctx.get(), nullptr, "SHA256", nullptr, nullptr, key.get(), nullptr) != 1 ||
        EVP_DigestSignUpdate(ctx.get(), message.data(), message.size()) != 1 ||
        EVP_DigestSignFinal(ctx.get(), nullptr, &size) != 1) {
        log_security_error("signature", failure_code(0));
        return std::nullopt;
    }
    signature.resize(size);
    if (EVP_DigestSignFinal(ctx.get(), signature.data(), &size) != 1) {
        log_security_error("signature", failure_code(0));
        return std::nullopt;
    }
    signature.resize(size);
    return signature;
}

void log_security_error(std::string_view label, long code) {
    std::string line = "Passkey ";
    line.append(label);
    line.append(" failed: ");
    line.append(std::to_string(code));
    log(line);
}

std::optional<Bytes> random_bytes(std::size_t n) {
    Bytes out(n);
    if (n > 0 && RAND_bytes(out.data(), static_cast<int>(n)) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    return out;
}

void wipe(Bytes& secret) { OPENSSL_cleanse(secret.data(), secret.size()); }

}  // namespace vyre::passkey
