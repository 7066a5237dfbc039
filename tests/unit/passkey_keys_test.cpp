// Passkey keys against OpenSSL used independently: signatures checked with
// the exported point alone, references opened by hand from their layout.
#include "app/passkey/passkey_keys.h"
#include "app/passkey/passkey_texts.h"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <algorithm>
#include <memory>
#include <string>

namespace vyre::passkey {
namespace {

// Reference layout: version, 12-byte nonce, 32-byte sealed scalar, 16-byte tag.
constexpr std::size_t kNonceAt = 1, kSealedAt = 13, kTagAt = 45, kReferenceSize = 61;
// GCM authenticates this text without storing it, so it must match the sealing side byte for byte
// or opening by hand fails.
constexpr std::string_view kAad = "Vyre passkey P-256 scalar, AES-256-GCM, v1";

// Counts up from the given value, wrapping after 255: filled(32, 0x10) runs from 0x10 to 0x2f.
Bytes filled(std::size_t n, std::uint8_t from) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(from + i);
    return b;
}
const Bytes kWrap = filled(32, 0x10);
const Bytes kMessage = {'a', 'u', 't', 'h', 'd', 'a', 't', 'a'};

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// A P-256 key from parameters: the public point, or a private scalar alone.
KeyPtr key_from(const char* name, const Bytes& bytes, bool is_private) {
    // The builder keeps only pointers to the pushed number and bytes until OSSL_PARAM_BLD_to_param
    // copies them, so both must outlive that call; the number is freed only at the end.
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_utf8_string(build, OSSL_PKEY_PARAM_GROUP_NAME, "P-256", 0);
    BIGNUM* bn = is_private ? BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr) : nullptr;
    if (bn) OSSL_PARAM_BLD_push_BN(build, name, bn);
    else OSSL_PARAM_BLD_push_octet_string(build, name, bytes.data(), bytes.size());
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
    EVP_PKEY* key = nullptr;
    EVP_PKEY_fromdata_init(ctx);
    // A public point alone makes a key that can verify but not sign; a private scalar goes in as a
    // key pair without its point, which is enough for signing.
    EVP_PKEY_fromdata(ctx, &key, is_private ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params);
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    BN_clear_free(bn);
    OSSL_PARAM_BLD_free(build);
    return KeyPtr(key, EVP_PKEY_free);
}

bool verifies(const Bytes& point, const Bytes& message, const Bytes& signature) {
    KeyPtr key = key_from(OSSL_PKEY_PARAM_PUB_KEY, point, false);
    if (!key) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Each step must return exactly 1: OpenSSL also has negative results for errors, which a plain
    // truth test would take for success.
    bool ok = EVP_DigestVerifyInit_ex(ctx, nullptr, "SHA256", nullptr, nullptr, key.get(), nullptr) == 1 &&
              EVP_DigestVerify(ctx, signature.data(), signature.size(), message.data(), message.size()) == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}

Bytes sign_with_scalar(const Bytes& scalar, const Bytes& message) {
    KeyPtr key = key_from(OSSL_PKEY_PARAM_PRIV_KEY, scalar, true);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // A P-256 DER signature takes at most 72 bytes, so 80 leave room. EVP_DigestSign reads the
    // capacity from size and writes back the real length, to which sig is cut. On failure size
    // becomes 0, and the empty result cannot verify.
    Bytes sig(80);
    std::size_t size = sig.size();
    if (!key || EVP_DigestSignInit_ex(ctx, nullptr, "SHA256", nullptr, nullptr, key.get(), nullptr) != 1 ||
        EVP_DigestSign(ctx, sig.data(), &size, message.data(), message.size()) != 1)
        size = 0;
    EVP_MD_CTX_free(ctx);
    sig.resize(size);
    return sig;
}

// The sealed scalar, opened with AES-256-GCM straight from the layout.
Bytes open_by_hand(const Bytes& reference, const Bytes& wrap) {
    // GCM fixes the order: key and nonce, then the associated text with a null output, then the
    // ciphertext, and the tag before the final step, which is what checks it.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    Bytes out(32);
    Bytes tag(reference.begin() + kTagAt, reference.end());
    int len = 0;
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, wrap.data(), reference.data() + kNonceAt) == 1 &&
              EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kAad.data()),
                                static_cast<int>(kAad.size())) == 1 &&
              EVP_DecryptUpdate(ctx, out.data(), &len, reference.data() + kSealedAt, 32) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(ctx, out.data() + len, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    // The plaintext is written before the tag is checked, so it is handed out only when the final
    // step succeeds.
    return ok ? out : Bytes{};
}

bool contains(const Bytes& hay, const Bytes& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

std::optional<Bytes> sign_logging(const Bytes& reference, const Bytes& wrap, std::string& logged) {
    // Googletest allows one stderr capture at a time, so it starts and ends around the single
    // call; logged is replaced, not appended to.
    testing::internal::CaptureStderr();
    auto sig = sign_with_stored_key(reference, wrap, kMessage);
    logged = testing::internal::GetCapturedStderr();
    return sig;
}

TEST(PasskeyKeys, SignatureVerifiesWithTheExportedPointOnly) {
    auto key = create_key(kWrap);
    ASSERT_TRUE(key);
    // An uncompressed point: the 0x04 marker, then 32 bytes each of x and y, so 1 + 64 = 65.
    ASSERT_EQ(key->public_key.size(), 65u);
    EXPECT_EQ(key->public_key[0], 0x04);
    ASSERT_EQ(key->reference.size(), kReferenceSize);

    auto sig = sign_with_stored_key(key->reference, kWrap, kMessage);
    ASSERT_TRUE(sig);
    EXPECT_EQ((*sig)[0], 0x30) << "DER sequence";
    EXPECT_TRUE(verifies(key->public_key, kMessage, *sig));
    Bytes other = kMessage;
    other.back() ^= 1;
    EXPECT_FALSE(verifies(key->public_key, other, *sig));

    auto second = create_key(kWrap);
    ASSERT_TRUE(second);
    EXPECT_NE(second->public_key, key->public_key);
    EXPECT_FALSE(verifies(second->public_key, kMessage, *sig));
}

TEST(PasskeyKeys, ReferenceSealsTheScalarUnderAFreshNonce) {
    auto key = create_key(kWrap);
    ASSERT_TRUE(key);
    Bytes scalar = open_by_hand(key->reference, kWrap);
    ASSERT_EQ(scalar.size(), 32u);
    // The opened bytes are the key's own: what they sign, the point verifies.
    EXPECT_TRUE(verifies(key->public_key, kMessage, sign_with_scalar(scalar, kMessage)));
    EXPECT_FALSE(contains(key->reference, scalar));
    // Searching for the first 8 bytes alone also catches a scalar that is only partly in the
    // clear.
    EXPECT_FALSE(contains(key->reference, Bytes(scalar.begin(), scalar.begin() + 8)));

    auto again = create_key(kWrap);
    ASSERT_TRUE(again);
    // Bytes 1 to 12 are the nonce; under one wrap key GCM must not use the same nonce twice.
    EXPECT_FALSE(std::equal(key->reference.begin() + kNonceAt, key->reference.begin() + kSealedAt,
                            again->reference.begin() + kNonceAt));
}

TEST(PasskeyKeys, AnyChangedByteOfTheReferenceFailsTheRebuild) {
    auto key = create_key(kWrap);
    ASSERT_TRUE(key);
    struct Case {
        const char* part;
        std::size_t at;
    };
    // The first and last offset of each field are hit: 0 for the version, 1 and 12 for the nonce,
    // 13 and 44 for the sealed scalar, 45 and 60 for the tag.
    for (Case c : {Case{"version", 0}, {"nonce first", kNonceAt}, {"nonce last", kSealedAt - 1},
                   {"sealed first", kSealedAt}, {"sealed last", kTagAt - 1}, {"tag first", kTagAt},
                   {"tag last", kReferenceSize - 1}}) {
        Bytes changed = key->reference;
        changed[c.at] ^= 0x01;
        std::string logged;
        EXPECT_FALSE(sign_logging(changed, kWrap, logged)) << c.part;
        EXPECT_TRUE(logged.starts_with("[Vyre] Passkey key rebuild failed: ")) << c.part << ": " << logged;
        // Exactly one newline: a failed rebuild logs once, not once for each step that notices it.
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << c.part;
    }
}

TEST(PasskeyKeys, ReferenceOfAnotherWrapKeyOrShapeFails) {
    auto key = create_key(kWrap);
    ASSERT_TRUE(key);
    const Bytes& ref = key->reference;
    struct Case {
        const char* name;
        Bytes reference, wrap;
    };
    // The other wrap key has the right size, so it is the tag check that has to refuse it. The
    // remaining cases break a length, on either side of the 61-byte reference or one below the
    // 32-byte key.
    for (const Case& c : {
             Case{"other wrap key", ref, filled(32, 0x11)},
             Case{"empty", {}, kWrap},
             Case{"version only", {ref[0]}, kWrap},
             Case{"one byte short", Bytes(ref.begin(), ref.end() - 1), kWrap},
             Case{"one byte long", [&] { Bytes b = ref; b.push_back(0); return b; }(), kWrap},
             Case{"short wrap key", ref, Bytes(kWrap.begin(), kWrap.end() - 1)},
         }) {
        std::string logged;
        EXPECT_FALSE(sign_logging(c.reference, c.wrap, logged)) << c.name;
        EXPECT_TRUE(logged.starts_with("[Vyre] Passkey key rebuild failed: ")) << c.name << ": " << logged;
    }
}

TEST(PasskeyKeys, WrapKeyOfTheWrongSizeMakesNoKey) {
    for (const Bytes& wrap : {Bytes{}, filled(31, 0), filled(33, 0)}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(create_key(wrap)) << wrap.size();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Vyre] Passkey key creation failed: 1\n");
    }
}

TEST(PasskeyKeys, PromptReasons) {
    struct Case {
        bool creating;
        UiLanguage language;
        const char* want;
    };
    // The reason is a sentence fragment: the consent text sets it after the app's name, as in
    // “Mail” is trying to sign in to a.test. Hence the lower-case start and, in German, the
    // infinitive with zu.
    for (const Case& c : {
             Case{true, UiLanguage::English, "save a passkey for example.com"},
             Case{false, UiLanguage::English, "sign in to example.com"},
             Case{true, UiLanguage::SimplifiedChinese, "为 example.com 存储通行密钥"},
             Case{false, UiLanguage::TraditionalChinese, "登入 example.com"},
             Case{true, UiLanguage::German, "einen Passkey für example.com zu sichern"},
             Case{false, UiLanguage::German, "sich bei example.com anzumelden"},
             Case{true, UiLanguage::French, "enregistrer une clé d'accès pour example.com"},
             Case{false, UiLanguage::French, "vous connecter à example.com"},
         })
        EXPECT_EQ(prompt_reason(c.creating, "example.com", c.language), c.want);
}

TEST(PasskeyKeys, RandomBytesDiffer) {
    auto a = random_bytes(16), b = random_bytes(16);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 16u);
    EXPECT_NE(*a, *b);
    // The left side is an optional, so this needs an empty value; a missing one would not be
    // equal.
    EXPECT_EQ(random_bytes(0), Bytes{});
}

}  // namespace
}  // namespace vyre::passkey
