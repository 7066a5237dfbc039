// A page's alert, confirm and prompt, handed to whoever shows them and
// answered later, so that the window's main loop goes on meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vyre::shell {

class Window;

enum class ScriptDialogKind { Alert, Confirm, Prompt };

struct ScriptDialogRequest {
    ScriptDialogKind kind = ScriptDialogKind::Alert;
    std::string message;       // the page's text, as it gave it
    std::string default_text;  // prompt only
    // The asking frame's own origin as its web process told it; none when
    // it did not (the engine's request does not name the frame).
    std::optional<std::string> frame_origin;
    // Which page of the view asks: a new one with each page load.
    std::uint64_t page = 0;
};

struct ScriptDialogAnswer {
    bool confirmed = false;           // confirm: what the page gets
    std::optional<std::string> text;  // prompt: none gives the page null
};

// The answer to one dialog: the first call counts, later ones do nothing;
// dropped unanswered, the page gets the dismissed answer (false, null).
class ScriptDialogReply {
public:
    struct State;
    explicit ScriptDialogReply(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void answer(const ScriptDialogAnswer& answer) const;

private:
    std::shared_ptr<State> state_;
};

// `show` is called for each alert, confirm and prompt of the window's pages,
// and must answer through the reply exactly once. Other dialogs (leaving a
// page) keep the engine's own.
void set_script_dialogs(Window& window,
                        std::function<void(const ScriptDialogRequest&, ScriptDialogReply)> show);

}  // namespace vyre::shell
