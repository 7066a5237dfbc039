// Commands from pages: what arrives, and the one answer each gets.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace vyre::shell {

class App;
class Window;

struct Invocation {
    std::string command;
    nlohmann::json args;  // always an object
};

// The answer to one command. Copies share it; the first answer counts.
// Safe to answer from any thread; an answer for a web view that is gone
// is dropped.
class Reply {
public:
    struct State;
    explicit Reply(std::shared_ptr<State> state) : state_(std::move(state)) {}

    void resolve(nlohmann::json value = nullptr) const;
    void reject(const std::string& message) const;

private:
    void send(bool ok, nlohmann::json payload) const;
    std::shared_ptr<State> state_;
};

// Handles the application's own commands; returns false for a name it does
// not know.
using InvokeHandler = std::function<bool(Window&, const Invocation&, const Reply&)>;

// A text a page posts to a handler its window has by name, and who sent it,
// as the web process records it: never from the page's own words.
struct PageMessage {
    std::string body;
    std::string origin;  // the frame's own origin, "null" when opaque
    bool main_frame = false;
};

// The one answer to a page message: a text. Copies share it; the first
// answer counts, from any thread; with none, the page's promise rejects
// once the last copy goes.
class MessageReply {
public:
    struct State;
    explicit MessageReply(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void send(std::string text) const;

private:
    std::shared_ptr<State> state_;
};

using MessageHandler = std::function<void(Window&, const PageMessage&, const MessageReply&)>;

}  // namespace vyre::shell
