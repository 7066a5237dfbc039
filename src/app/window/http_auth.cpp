#include "app/window/http_auth.h"

#include "app/window/window_labels.h"
#include "base/text.h"
#include "base/ui_texts.h"
#include "base/url.h"

namespace vyre::window {
namespace {

std::string_view without_trailing_dots(std::string_view host) {
    while (!host.empty() && host.back() == '.') host.remove_suffix(1);
    return host;
}

}  // namespace

bool same_host(std::string_view a, std::string_view b) {
    return ascii_iequals(without_trailing_dots(a), without_trailing_dots(b));
}

bool wants_auth_handling(const config::VyreConfig& config, std::string_view label) {
    const config::WindowConfig* w = config.first_window();
    return w && label == kMainWindowLabel && w->url_type == "web" && (config.basic_auth || w->ignore_certificate_errors);
}

Result<AuthPolicy> auth_policy(const config::VyreConfig& config) {
    const config::WindowConfig* w = config.first_window();
    auto url = w ? Url::parse(w->url) : std::nullopt;
    if (!url || without_trailing_dots(url->host()).empty()) return fail("web URLs must have a host");
    return AuthPolicy{url->host(), config.basic_auth, w->ignore_certificate_errors};
}

ChallengeAction challenge_action(const AuthPolicy& policy, const shell::AuthChallenge& challenge) {
    // A proxy's challenge is not the site's, whatever host it names.
    if (!policy.basic_auth || challenge.for_proxy || challenge.scheme != shell::AuthScheme::Basic ||
        challenge.host.empty() || !same_host(challenge.host, policy.host))
        return ChallengeAction::EngineDefault;
    return ChallengeAction::SignIn;
}

bool trusts_certificate(const AuthPolicy& policy, std::string_view host) {
    return policy.ignore_certificate_errors && !host.empty() && same_host(host, policy.host);
}

shell::Sheet sign_in_sheet(const shell::AuthChallenge& c) {
    // In English whatever the user's language.
    constexpr UiLanguage en = UiLanguage::English;
    shell::Sheet sheet;
    sheet.message = ui_text(c.retry ? TextId::ServerSignInAgain : TextId::ServerSignIn, en, {c.host});
    if (c.retry)
        sheet.detail = ui_text(TextId::ServerWrongPassword, en);
    else if (!c.realm.empty())
        sheet.detail = ui_text(TextId::ServerCredentialsFor, en, {c.realm});
    else
        sheet.detail = ui_text(TextId::ServerCredentials, en);
    sheet.buttons = {std::string(ui_text(TextId::SignIn, en)), std::string(ui_text(TextId::Cancel, en))};
    sheet.fields = {{std::string(ui_text(TextId::Username, en)), "", false, ""},
                    {std::string(ui_text(TextId::Password, en)), "", true, ""}};
    return sheet;
}

std::optional<Credentials> sign_in_answer(const shell::SheetAnswer& answer) {
    if (answer.button != 0 || answer.texts.size() != 2) return std::nullopt;
    return Credentials{answer.texts[0], answer.texts[1]};
}

void install_auth_handling(shell::Window& window, const AuthPolicy& policy) {
    shell::WebAuthHooks hooks;
    hooks.on_challenge = [&window, policy](const shell::AuthChallenge& c, shell::AuthReply reply) {
        if (challenge_action(policy, c) != ChallengeAction::SignIn) return false;
        shell::SheetHandle sheet = shell::present_sheet(window, sign_in_sheet(c), [reply](shell::SheetAnswer a) {
            if (auto credentials = sign_in_answer(a))
                reply.sign_in(credentials->user, credentials->password);
            else
                reply.cancel();
        });
        reply.when_dropped([sheet] { sheet.close(); });
        return true;
    };
    hooks.trust_certificate = [policy](const std::string& host) { return trusts_certificate(policy, host); };
    shell::set_web_auth(window, std::move(hooks));
}

}  // namespace vyre::window
