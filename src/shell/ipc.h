// Commands from pages: what arrives, and the one answer each gets.
#pragma once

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

}  // namespace vyre::shell
