#include "app/passkey/passkey_messages.h"

#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "shell/json_reader.h"

namespace vyre::passkey {
namespace {

using Json = nlohmann::json;

Result<void> decode_descriptor(json::Value v, Descriptor& out) {
    static constexpr json::Field<Descriptor> fields[] = {json::required<&Descriptor::id>("id")};
    return json::decode_record(v, "Descriptor", fields, out);
}

Result<void> decode_descriptors(json::Value v, std::vector<Descriptor>& out) {
    if (v.json().is_null()) return {};
    if (!v.json().is_array()) return v.invalid_type("a sequence");
    std::vector<Descriptor> list;
    for (const json::Value& item : v.items()) {
        Descriptor d;
        if (auto r = decode_descriptor(item, d); !r) return r;
        list.push_back(std::move(d));
    }
    out = std::move(list);
    return {};
}

Result<void> decode_parameters(json::Value v, std::vector<Parameter>& out) {
    static constexpr json::Field<Parameter> fields[] = {json::defaulted<&Parameter::type>("type"),
                                                        json::required<&Parameter::alg>("alg")};
    if (v.json().is_null()) return {};
    if (!v.json().is_array()) return v.invalid_type("a sequence");
    std::vector<Parameter> list;
    for (const json::Value& item : v.items()) {
        Parameter p;
        if (auto r = json::decode_record(item, "Parameter", fields, p); !r) return r;
        list.push_back(std::move(p));
    }
    out = std::move(list);
    return {};
}

Result<void> decode_user(json::Value v, User& out) {
    static constexpr json::Field<User> fields[] = {json::required<&User::id>("id"),
                                                   json::defaulted<&User::name>("name"),
                                                   json::defaulted<&User::display_name>("displayName")};
    return json::decode_record(v, "User", fields, out);
}

Result<void> decode_rp(json::Value v, RelyingParty& out) {
    static constexpr json::Field<RelyingParty> fields[] = {json::defaulted<&RelyingParty::id>("id")};
    if (v.json().is_null()) return {};
    return json::decode_record(v, "RelyingParty", fields, out);
}

Result<void> decode_selection(json::Value v, std::optional<Selection>& out) {
    static constexpr json::Field<Selection> fields[] = {
        json::defaulted<&Selection::authenticator_attachment>("authenticatorAttachment"),
        json::defaulted<&Selection::user_verification>("userVerification")};
    if (v.json().is_null()) {
        out.reset();
        return {};
    }
    Selection s;
    if (auto r = json::decode_record(v, "Selection", fields, s); !r) return r;
    out = std::move(s);
    return {};
}

// Any value: only a credProps of true counts.
Result<void> decode_extensions(json::Value v, bool& out) {
    const Json& j = v.json();
    out = j.is_object() && j.contains("credProps") && j["credProps"].is_boolean() && j["credProps"].get<bool>();
    return {};
}

Result<void> decode_create(json::Value v, CreateOptions& out) {
    static constexpr json::Field<CreateOptions> fields[] = {
        json::required<&CreateOptions::challenge>("challenge"),
        json::Field<CreateOptions>{"rp", false, [](json::Value x, CreateOptions& o) { return decode_rp(x, o.rp); }},
        json::Field<CreateOptions>{"user", true,
                                   [](json::Value x, CreateOptions& o) { return decode_user(x, o.user); }},
        json::Field<CreateOptions>{"pubKeyCredParams", false,
                                   [](json::Value x, CreateOptions& o) { return decode_parameters(x, o.params); }},
        json::Field<CreateOptions>{"excludeCredentials", false,
                                   [](json::Value x, CreateOptions& o) { return decode_descriptors(x, o.exclude); }},
        json::Field<CreateOptions>{"authenticatorSelection", false,
                                   [](json::Value x, CreateOptions& o) { return decode_selection(x, o.selection); }},
        json::Field<CreateOptions>{"extensions", false,
                                   [](json::Value x, CreateOptions& o) { return decode_extensions(x, o.cred_props); }},
    };
    return json::decode_record(v, "CreateOptions", fields, out);
}

Result<void> decode_get(json::Value v, GetOptions& out) {
    static constexpr json::Field<GetOptions> fields[] = {
        json::required<&GetOptions::challenge>("challenge"),
        json::defaulted<&GetOptions::rp_id>("rpId"),
        json::defaulted<&GetOptions::user_verification>("userVerification"),
        json::Field<GetOptions>{"allowCredentials", false,
                                [](json::Value x, GetOptions& o) { return decode_descriptors(x, o.allow); }},
    };
    return json::decode_record(v, "GetOptions", fields, out);
}

// The envelope and the request's own keys, before the options are read.
struct Envelope {
    std::uint64_t id = 0;
    std::string kind;
    bool user_active = false;
};

std::string text_of(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

Result<Request> parse_request(std::string_view text) {
    auto document = json::parse(text);
    if (!document) return fail(document.error());
    const json::Value root = document->root();
    if (!root.json().is_object()) return root.invalid_type("a request object");

    static constexpr json::Field<Envelope> fields[] = {json::defaulted<&Envelope::id>("id"),
                                                       json::required<&Envelope::kind>("kind"),
                                                       json::defaulted<&Envelope::user_active>("userActive")};
    Envelope envelope;
    if (auto r = json::decode_record(root, "Request", fields, envelope); !r) return fail(r.error());

    Request request{envelope.id, envelope.user_active, AvailableRequest{}};
    if (envelope.kind == "available") return request;
    if (envelope.kind == "cancel") {
        request.body = CancelRequest{};
        return request;
    }
    if (envelope.kind != "create" && envelope.kind != "get") return fail("unknown request kind");
    auto options = root.find("publicKey");
    if (!options || options->json().is_null()) return fail("publicKey is missing");
    if (envelope.kind == "create") {
        CreateOptions create;
        if (auto r = decode_create(*options, create); !r) return fail(r.error());
        request.body = std::move(create);
    } else {
        GetOptions get;
        if (auto r = decode_get(*options, get); !r) return fail(r.error());
        request.body = std::move(get);
    }
    return request;
}

std::string error_reply(PasskeyError error) {
    struct Named {
        const char* name;
        const char* message;
    };
    // What a site's developer reads in the page's exception.
    static constexpr Named errors[] = {
        {"NotAllowedError", "The operation either timed out or was not allowed."},
        {"SecurityError", "The page's origin may not use passkeys for this relying party ID."},
        {"InvalidStateError", "The authenticator already holds one of the excluded credentials."},
        {"NotSupportedError", "None of the requested algorithms is supported; this authenticator makes ES256 keys."},
        {"TypeError", "Invalid options"},
    };
    const Named& e = errors[static_cast<int>(error)];
    return text_of(Json{{"error", e.name}, {"message", e.message}});
}

std::string available_reply(bool available) { return text_of(Json{{"available", available}}); }

std::string cancel_reply() { return "{}"; }

std::optional<std::string> client_data_json(std::string_view type, std::string_view challenge,
                                            const FrameOrigin& origin) {
    auto bytes = base64url_decode(challenge);
    if (!bytes || bytes->empty()) return std::nullopt;
    // Key order is part of the format: written by hand, values escaped by the
    // JSON writer.
    return "{\"type\":" + text_of(Json(type)) + ",\"challenge\":" + text_of(Json(base64url_encode(*bytes))) +
           ",\"origin\":" + text_of(Json(origin_text(origin))) + ",\"crossOrigin\":false}";
}

std::string attestation_reply(const Attestation& a) {
    Json extensions = Json::object();
    if (a.cred_props) extensions["credProps"] = {{"rk", true}};
    const Bytes client_data(a.client_data.begin(), a.client_data.end());
    return text_of(Json{
        {"authenticatorAttachment", "platform"},
        {"clientExtensionResults", extensions},
        {"id", base64url_encode(a.credential_id)},
        {"response",
         {{"attestationObject", base64url_encode(a.attestation_object)},
          {"authenticatorData", base64url_encode(a.authenticator_data)},
          {"clientDataJSON", base64url_encode(client_data)},
          {"publicKey", base64url_encode(a.public_key)},
          {"publicKeyAlgorithm", -7},
          {"transports", Json::array({"internal"})}}},
    });
}

std::string assertion_reply(const Assertion& a) {
    const Bytes client_data(a.client_data.begin(), a.client_data.end());
    return text_of(Json{
        {"authenticatorAttachment", "platform"},
        {"clientExtensionResults", Json::object()},
        {"id", a.credential_id},
        {"response",
         {{"authenticatorData", base64url_encode(a.authenticator_data)},
          {"clientDataJSON", base64url_encode(client_data)},
          {"signature", base64url_encode(a.signature)},
          {"userHandle", a.user_handle}}},
    });
}

}  // namespace vyre::passkey
