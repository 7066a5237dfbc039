// HTTP sign-in and server trust for the one host the configuration names:
// a sign-in dialog for its Basic challenges, and its certificate accepted
// when told to; everything else is the engine's own handling.
#pragma once

#include <string>
#include <string_view>

#include "app/config/config.h"
#include "base/result.h"
#include "shell/sheets.h"
#include "shell/web_auth.h"

namespace vyre::window {

struct AuthPolicy {
    std::string host;  // of the configured address, never of a later page
    bool basic_auth = false;
    bool ignore_certificate_errors = false;
};

// Hosts compared without their trailing dots, ASCII letters without case.
bool same_host(std::string_view a, std::string_view b);

// Whether the window gets the handling: the main window of a web
// configuration with either switch on.
bool wants_auth_handling(const config::VyreConfig& config, std::string_view label);

// The policy from the configured address; fails when it has no host.
Result<AuthPolicy> auth_policy(const config::VyreConfig& config);

enum class ChallengeAction { EngineDefault, SignIn };
ChallengeAction challenge_action(const AuthPolicy& policy, const shell::AuthChallenge& challenge);

// Whether a failed certificate of `host` is accepted.
bool trusts_certificate(const AuthPolicy& policy, std::string_view host);

// The sign-in dialog, in English: user name and password fields, "Sign In"
// first, and the texts that say whether an answer was refused.
shell::Sheet sign_in_sheet(const shell::AuthChallenge& challenge);

struct Credentials {
    std::string user, password;
};
// Signing in gives the fields as they are (empty ones too); anything else
// cancels, which a missing value stands for.
std::optional<Credentials> sign_in_answer(const shell::SheetAnswer& answer);

void install_auth_handling(shell::Window& window, const AuthPolicy& policy);

}  // namespace vyre::window
