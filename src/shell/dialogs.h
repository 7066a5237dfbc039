// The program's own modal dialogs: a question with two buttons, and one that
// also asks for a line of text. Both run to an answer before they return.
#pragma once

#include <string>

namespace vyre::shell {

class Window;

struct Question {
    enum class Kind { Question, Warning };
    Kind kind = Kind::Question;
    std::string title;
    std::string text;
    std::string accept;  // the default button
    std::string cancel;
};

// Asks over `parent` (none: over no window); true when accepted.
bool ask(Window* parent, const Question& question);

struct TextAnswer {
    bool accepted = false;
    std::string text;  // what the field held, even when cancelled
};

// Asks for a line of text in a focused field under the question's text;
// Return in the field accepts.
TextAnswer ask_for_text(Window& parent, const Question& question, const std::string& placeholder);

}  // namespace vyre::shell
