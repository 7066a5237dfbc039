/*
 * Feeds the JSON text a page sends through parse_request and compares the replies, byte for byte
 * where their form matters. A request becomes a typed body held in a variant next to its id and
 * activity flag, and malformed input yields an error instead. Binary values leave in the replies
 * as unpadded base64url, so the base64 codecs are tested here as well. Replies have sorted keys,
 * while client data has a key order of its own.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/passkey/passkey_messages.h"
#include "base/base64.h"

namespace vyre::passkey {
namespace {

using nlohmann::json;

// Also carries members the test never checks, such as hints and residentKey, which must not make
// parsing fail.
const char* kCreate = R"({"id":7,"kind":"create","userActive":true,"publicKey":{
  "challenge":"AAEC","rp":{"id":"example.com"},
  "user":{"id":"dXNlcg","name":"ann","displayName":"Ann"},
  "pubKeyCredParams":[{"type":"public-key","alg":-7},{"type":"public-key","alg":-257}],
  "excludeCredentials":[{"type":"public-key","id":"ZXg"}],
  "authenticatorSelection":{"authenticatorAttachment":"platform","residentKey":"required","userVerification":"required"},
  "extensions":{"credProps":true},"hints":["x"]}})";

TEST(PasskeyMessages, ReadsAWholeCreateRequest) {
    auto r = parse_request(kCreate);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->id, 7u);
    EXPECT_TRUE(r->user_active);
    const auto& c = std::get<CreateOptions>(r->body);
    EXPECT_EQ(c.challenge, "AAEC");
    EXPECT_EQ(c.rp.id, "example.com");
    EXPECT_EQ(c.user.id, "dXNlcg");
    EXPECT_EQ(c.user.name, "ann");
    EXPECT_EQ(c.user.display_name, "Ann");
    ASSERT_EQ(c.params.size(), 2u);
    EXPECT_EQ(c.params[1].alg, -257);
    ASSERT_EQ(c.exclude.size(), 1u);
    EXPECT_EQ(c.exclude[0].id, "ZXg");
    EXPECT_EQ(c.selection->authenticator_attachment, "platform");
    EXPECT_EQ(c.selection->user_verification, "required");
    EXPECT_TRUE(c.cred_props);
}

TEST(PasskeyMessages, DefaultsOfAMinimalRequest) {
    // Besides the kind, a create needs only a challenge and a user id, and a get only the
    // challenge. A missing site id or selection stays unset, while a missing user name becomes an
    // empty text.
    auto create = parse_request(R"({"kind":"create","publicKey":{"challenge":"AA","user":{"id":"AA"}}})");
    ASSERT_TRUE(create) << create.error();
    EXPECT_EQ(create->id, 0u);
    EXPECT_FALSE(create->user_active);
    const auto& c = std::get<CreateOptions>(create->body);
    EXPECT_FALSE(c.rp.id);
    EXPECT_EQ(c.user.name, "");
    EXPECT_TRUE(c.params.empty());
    EXPECT_FALSE(c.selection);
    EXPECT_FALSE(c.cred_props);

    auto get = parse_request(R"({"id":2,"kind":"get","publicKey":{"challenge":"AA"}})");
    ASSERT_TRUE(get) << get.error();
    EXPECT_FALSE(std::get<GetOptions>(get->body).rp_id);
    EXPECT_TRUE(std::get<GetOptions>(get->body).allow.empty());
    EXPECT_FALSE(std::get<GetOptions>(get->body).user_verification);
    auto verified = parse_request(R"({"kind":"get","publicKey":{"challenge":"AA","userVerification":"required"}})");
    ASSERT_TRUE(verified) << verified.error();
    EXPECT_EQ(std::get<GetOptions>(verified->body).user_verification, "required");
    EXPECT_TRUE(std::holds_alternative<AvailableRequest>(parse_request(R"({"kind":"available"})")->body));
    EXPECT_TRUE(std::holds_alternative<CancelRequest>(parse_request(R"({"id":3,"kind":"cancel"})")->body));
}

TEST(PasskeyMessages, ExtensionsOnlyCountACredPropsOfTrue) {
    // A wrong type here is ignored, unlike in rp or userActive, where it refuses the request: the
    // text "true", the number 1 and even extensions that are no object still parse, with
    // cred_props left false.
    for (const char* extensions : {R"({"credProps":"true"})", R"({"credProps":1})", "true", R"([true])", "null"}) {
        auto r = parse_request(std::string(R"({"kind":"create","publicKey":{"challenge":"AA","user":{"id":"AA"},)") +
                               R"("extensions":)" + extensions + "}}");
        ASSERT_TRUE(r) << extensions << ": " << r.error();
        EXPECT_FALSE(std::get<CreateOptions>(r->body).cred_props) << extensions;
    }
}

// Every one is page input that must be answered "TypeError", never trusted.
TEST(PasskeyMessages, MalformedRequestsAreRefused) {
    // The ids pin the number rule: negative, fractional, quoted and too large values are refused,
    // the last starting at 18446744073709551616, one past the 64-bit maximum that is accepted
    // below. A repeated key is refused, although JSON readers commonly keep the last one. Inside
    // publicKey, one bad list entry spoils the whole request, as with an algorithm of -7.5.
    const char* bad[] = {
        "",
        "not json",
        "[]",
        R"("create")",
        R"({"id":1})",
        R"({"kind":"sign"})",
        R"({"kind":7})",
        R"({"id":-1,"kind":"available"})",
        R"({"id":1.5,"kind":"available"})",
        R"({"id":"1","kind":"available"})",
        R"({"id":1e300,"kind":"available"})",
        R"({"id":18446744073709551616,"kind":"available"})",
        R"({"kind":"available","kind":"get"})",
        R"({"kind":"create"})",
        R"({"kind":"create","publicKey":null})",
        R"({"kind":"create","publicKey":"x"})",
        R"({"kind":"create","publicKey":{"challenge":"AA"}})",
        R"({"kind":"create","publicKey":{"challenge":5,"user":{"id":"AA"}}})",
        R"({"kind":"create","publicKey":{"challenge":"AA","user":{"name":"a"}}})",
        R"({"kind":"create","publicKey":{"challenge":"AA","user":{"id":"AA","name":3}}})",
        R"({"kind":"create","publicKey":{"challenge":"AA","user":{"id":"AA"},"pubKeyCredParams":[{"type":"public-key"}]}})",
        R"({"kind":"create","publicKey":{"challenge":"AA","user":{"id":"AA"},"pubKeyCredParams":[{"alg":-7.5}]}})",
        R"({"kind":"create","publicKey":{"challenge":"AA","user":{"id":"AA"},"pubKeyCredParams":{"alg":-7}}})",
        R"({"kind":"create","publicKey":{"challenge":"AA","user":{"id":"AA"},"excludeCredentials":[{"type":"x"}]}})",
        R"({"kind":"create","publicKey":{"challenge":"AA","user":{"id":"AA"},"rp":"example.com"}})",
        R"({"kind":"create","userActive":"yes","publicKey":{"challenge":"AA","user":{"id":"AA"}}})",
        R"({"kind":"get","publicKey":{"challenge":"AA","rpId":5}})",
        R"({"kind":"get","publicKey":{"challenge":"AA","allowCredentials":[{"id":null}]}})",
        R"({"kind":"get","publicKey":{}})",
    };
    for (const char* text : bad) EXPECT_FALSE(parse_request(text)) << text;
    EXPECT_TRUE(parse_request(R"({"id":18446744073709551615,"kind":"cancel"})"));
}

TEST(PasskeyMessages, RepliesAreCompactWithSortedKeys) {
    EXPECT_EQ(error_reply(PasskeyError::NotAllowed),
              R"({"error":"NotAllowedError","message":"The operation either timed out or was not allowed."})");
    // Each name says what it is about: the page's exception is all a site's
    // developer gets.
    std::set<std::string> messages;
    for (auto [error, name] : {std::pair{PasskeyError::NotAllowed, "NotAllowedError"},
                               {PasskeyError::Security, "SecurityError"},
                               {PasskeyError::InvalidState, "InvalidStateError"},
                               {PasskeyError::NotSupported, "NotSupportedError"},
                               {PasskeyError::Type, "TypeError"}}) {
        const json reply = json::parse(error_reply(error));
        EXPECT_EQ(reply.size(), 2u);
        EXPECT_EQ(reply["error"], name);
        const std::string message = reply["message"];
        EXPECT_FALSE(message.empty()) << name;
        // insert reports false for a text already in the set, so two errors that share a message
        // fail.
        EXPECT_TRUE(messages.insert(message).second) << name << " shares its message";
    }
    EXPECT_EQ(available_reply(true), R"({"available":true})");
    EXPECT_EQ(cancel_reply(), "{}");

    // Bytes such as {1, 2} are encoded without padding, here to AQI, and the client data text is
    // encoded the same way. The final true adds credProps with rk; false, as below, leaves the
    // extension results an empty object.
    const std::string attestation = attestation_reply({{1, 2}, {3}, {4}, "{}", {5}, true});
    EXPECT_EQ(attestation,
              R"({"authenticatorAttachment":"platform","clientExtensionResults":{"credProps":{"rk":true}},"id":"AQI",)"
              R"("response":{"attestationObject":"Aw","authenticatorData":"BA","clientDataJSON":"e30",)"
              R"("publicKey":"BQ","publicKeyAlgorithm":-7,"transports":["internal"]}})");
    EXPECT_EQ(json::parse(attestation_reply({{1}, {}, {}, "", {}, false}))["clientExtensionResults"], json::object());

    // The credential id is given as text and passes through unchanged, while the byte fields are
    // encoded. An empty user handle is written as an empty text, not left out.
    EXPECT_EQ(assertion_reply({"Y3JlZA", {4}, "{}", {6, 7}, ""}),
              R"({"authenticatorAttachment":"platform","clientExtensionResults":{},"id":"Y3JlZA",)"
              R"("response":{"authenticatorData":"BA","clientDataJSON":"e30","signature":"Bgc","userHandle":""}})");
}

// A default nlohmann object would sort challenge ahead of type; the expected text starts with
// type, so the order has to be kept on purpose.
TEST(PasskeyMessages, ClientDataKeepsItsKeyOrder) {
    const FrameOrigin origin{"https", "login.example.com", 8443};
    // Padding is dropped, and the challenge comes back in canonical form.
    EXPECT_EQ(client_data_json("webauthn.create", "AAEC==", origin),
              R"({"type":"webauthn.create","challenge":"AAEC","origin":"https://login.example.com:8443","crossOrigin":false})");
    // Port 0 means no port is written, so the origin ends at the host, whereas 8443 above appears
    // in it.
    EXPECT_EQ(client_data_json("webauthn.get", "-_8", {"https", "example.com", 0}),
              R"({"type":"webauthn.get","challenge":"-_8","origin":"https://example.com","crossOrigin":false})");
    // A lone A carries six bits, less than a byte; AA+/ uses the other alphabet, and a single =
    // leaves nothing once padding is dropped.
    for (const char* bad : {"", "=", "A", "AA+/", "AA AA", "AB"})  // "AB": stray bits
        EXPECT_FALSE(client_data_json("webauthn.get", bad, origin)) << bad;
}

TEST(Base64, BothAlphabetsRoundTripAndRefuseWhatIsNotTheirs) {
    const Bytes all = [] {
        Bytes b;
        for (int i = 0; i < 256; ++i) b.push_back(std::uint8_t(i));
        return b;
    }();
    // Lengths 0 to 5 give each remainder modulo 3 twice, so full groups and both short endings are
    // covered.
    for (std::size_t n = 0; n <= 5; ++n) {
        const Bytes part(all.begin(), all.begin() + long(n));
        EXPECT_EQ(base64url_decode(base64url_encode(part)), part) << n;
        EXPECT_EQ(base64_decode(base64_encode(part)), part) << n;
    }
    EXPECT_EQ(base64url_decode(base64url_encode(all)), all);
    // The bits of 0xfb 0xff split into 62, 63 and 60, which hits both characters where the
    // alphabets differ.
    EXPECT_EQ(base64_encode({0xfb, 0xff}), "+/8=");
    EXPECT_EQ(base64url_encode({0xfb, 0xff}), "-_8");
    // Padding in the URL form need not fit: three characters would call for one sign, yet two pass
    // here.
    EXPECT_EQ(base64url_decode("-_8=="), (Bytes{0xfb, 0xff}));
    for (const char* bad : {"+/8", "A", "AB", "A=AA", "AA\n"}) EXPECT_FALSE(base64url_decode(bad)) << bad;
    // The standard form needs exact padding: +/8 lacks its sign, AA= has one too few, A=== holds
    // less than a byte, and AAA=AAAA goes on after the padding.
    for (const char* bad : {"-_8=", "+/8", "AA=", "A===", "AAA=AAAA"}) EXPECT_FALSE(base64_decode(bad)) << bad;
}

}  // namespace
}  // namespace vyre::passkey
