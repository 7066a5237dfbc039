// What a page's passkey script sends and what it gets back: one JSON text
// each way. Every field of a request is the page's own input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/passkey/relying_party.h"
#include "base/result.h"

namespace vyre::passkey {

struct Descriptor {
    std::string id;  // base64url
};

struct Parameter {
    std::string type;
    std::int64_t alg = 0;
};

struct User {
    std::string id;  // base64url
    std::string name;
    std::string display_name;
};

struct RelyingParty {
    std::optional<std::string> id;
};

struct Selection {
    std::optional<std::string> authenticator_attachment;
    std::optional<std::string> user_verification;  // "required", "preferred", "discouraged"
};

struct CreateOptions {
    std::string challenge;
    RelyingParty rp;
    User user;
    std::vector<Parameter> params;
    std::vector<Descriptor> exclude;
    std::optional<Selection> selection;
    bool cred_props = false;  // `extensions.credProps` is the boolean true
};

struct GetOptions {
    std::string challenge;
    std::optional<std::string> rp_id;
    std::optional<std::string> user_verification;
    std::vector<Descriptor> allow;
};

struct AvailableRequest {};
struct CancelRequest {};

struct Request {
    std::uint64_t id = 0;
    bool user_active = false;
    std::variant<AvailableRequest, CancelRequest, CreateOptions, GetOptions> body;
};

// A request message; an error for anything malformed (the page is then
// answered "TypeError").
Result<Request> parse_request(std::string_view text);

enum class PasskeyError { NotAllowed, Security, InvalidState, NotSupported, Type };

// The error's name and a message of its own, which the page's exception carries.
std::string error_reply(PasskeyError error);
std::string available_reply(bool available);
std::string cancel_reply();

// The client data text of a ceremony: "webauthn.create" or "webauthn.get",
// the challenge re-encoded, the origin, and crossOrigin false, in that order.
// None when the challenge is not base64url or holds no byte.
std::optional<std::string> client_data_json(std::string_view type, std::string_view challenge,
                                            const FrameOrigin& origin);

struct Attestation {
    std::vector<std::uint8_t> credential_id;
    std::vector<std::uint8_t> attestation_object;
    std::vector<std::uint8_t> authenticator_data;
    std::string client_data;
    std::vector<std::uint8_t> public_key;  // DER SubjectPublicKeyInfo
    bool cred_props = false;
};
std::string attestation_reply(const Attestation& a);

struct Assertion {
    std::string credential_id;  // as stored
    std::vector<std::uint8_t> authenticator_data;
    std::string client_data;
    std::vector<std::uint8_t> signature;
    std::string user_handle;  // as stored
};
std::string assertion_reply(const Assertion& a);

}  // namespace vyre::passkey
