// A window's answers to the engine's sign-in challenges and certificate
// failures, decided above the shell.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vyre::shell {

class Window;

enum class AuthScheme { Basic, Other };

struct AuthChallenge {
    std::string host;  // as the engine gives it
    std::string realm;
    bool retry = false;      // the server refused an earlier answer
    bool for_proxy = false;  // a proxy asks, not the site
    AuthScheme scheme = AuthScheme::Other;
};

// The answer to one challenge: the first call counts, later ones do nothing;
// dropped unanswered, the challenge is cancelled.
class AuthReply {
public:
    struct State;
    explicit AuthReply(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void sign_in(const std::string& user, const std::string& password) const;  // kept for the session
    void cancel() const;
    // `gone` runs once when the engine drops the challenge itself (the load
    // stopped, the page went), so that what asks the user can close.
    void when_dropped(std::function<void()> gone) const;

private:
    std::shared_ptr<State> state_;
};

struct WebAuthHooks {
    // False leaves the challenge to the engine's own handling; true takes it,
    // to be answered through the reply.
    std::function<bool(const AuthChallenge&, AuthReply)> on_challenge;
    // The server certificate of a page failed on `host`: true accepts that
    // one certificate for that one host, and the page loads again.
    std::function<bool(const std::string& host)> trust_certificate;
};

void set_web_auth(Window& window, WebAuthHooks hooks);

}  // namespace vyre::shell
