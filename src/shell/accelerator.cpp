/*
 * Turns a written key combination into modifier flags plus a GDK key name, and from there into
 * GTK's notation. The parser first splits off the key at the end of the text, then walks the
 * modifiers before it from left to right, and looks up the key last. Nothing is kept between
 * calls, and the first problem met ends the parse with a message.
 */
#include "shell/accelerator.h"

#include <cctype>
#include <vector>

#include "base/text.h"

namespace vyre::shell {
namespace {

struct Name {
    const char* text;  // lower case
    const char* key;   // GDK's name
};

constexpr Name kNamedKeys[] = {
    {"backspace", "BackSpace"}, {"escape", "Escape"},     {"esc", "Escape"},       {"enter", "Return"},
    {"return", "Return"},       {"tab", "Tab"},           {"space", "space"},      {"delete", "Delete"},
    {"del", "Delete"},          {"insert", "Insert"},     {"home", "Home"},        {"end", "End"},
    {"pageup", "Page_Up"},      {"pagedown", "Page_Down"}, {"up", "Up"},          {"down", "Down"},
    {"left", "Left"},           {"right", "Right"},       {"arrowup", "Up"},       {"arrowdown", "Down"},
    {"arrowleft", "Left"},      {"arrowright", "Right"},  {"plus", "plus"},        {"minus", "minus"},
};

constexpr Name kPunctuation[] = {
    {"=", "equal"},     {"+", "plus"},       {"-", "minus"},     {"[", "bracketleft"}, {"]", "bracketright"},
    {",", "comma"},     {".", "period"},     {"/", "slash"},     {"\\", "backslash"},  {";", "semicolon"},
    {"'", "apostrophe"}, {"`", "grave"},
};

// Tries single letters and digits, then punctuation, then named keys, then function keys. Matching
// ignores case, so "L" gives "l" and "ESC" gives "Escape".
std::optional<std::string> key_name(std::string_view part) {
    std::string lower = ascii_lower(part);
    if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0]))) return lower;
    for (const auto& [text, key] : kPunctuation)
        if (lower == text) return std::string(key);
    for (const auto& [text, key] : kNamedKeys)
        if (lower == text) return std::string(key);
    // F1 to F24.
    if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
        int n = 0;
        for (char c : lower.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            n = n * 10 + (c - '0');
        }
        // The zero test refuses padded names such as "f05". At most two digits get this far, so n
        // can't overflow: "f12" gives 12 and passes, "f25" doesn't.
        if (lower[1] != '0' && n >= 1 && n <= 24) return "F" + std::to_string(n);
    }
    return std::nullopt;
}

// The flag of the modifier `part` names; null for a name that is none.
bool* modifier(Accelerator& a, std::string_view part) {
    std::string lower = ascii_lower(part);
    if (lower == "cmdorctrl" || lower == "commandorcontrol" || lower == "cmdorcontrol" ||
        lower == "commandorctrl" || lower == "ctrl" || lower == "control" || lower == "cmd" || lower == "command")
        return &a.control;
    if (lower == "shift") return &a.shift;
    if (lower == "alt" || lower == "option") return &a.alt;
    if (lower == "super" || lower == "meta") return &a.super;
    return nullptr;
}

}  // namespace

Result<Accelerator> parse_accelerator(std::string_view text) {
    std::string_view all = trim_ascii(text);
    if (all.empty()) return fail("no key given");
    // A "+" that ends the text is the key: "CmdOrCtrl++" or "+" alone.
    std::string_view key_part;
    std::string_view mods = all;
    // For "CmdOrCtrl++", before is "CmdOrCtrl+" and mods becomes "CmdOrCtrl". "Ctrl+" fails, since
    // its only plus is a separator with no key behind it.
    if (all.back() == '+') {
        std::string_view before = trim_ascii(all.substr(0, all.size() - 1));
        if (!before.empty() && before.back() != '+') return fail("no key after the last '+'");
        key_part = "+";
        if (!before.empty()) {
            mods = before.substr(0, before.size() - 1);
            // Caught here because the loop below is skipped for empty mods: "++" would otherwise
            // pass as a plain plus key.
            if (trim_ascii(mods).empty()) return fail("an empty part between two '+'");
        } else {
            mods = before;
        }
    } else {
        auto plus = all.rfind('+');
        key_part = plus == std::string_view::npos ? all : all.substr(plus + 1);
        mods = plus == std::string_view::npos ? std::string_view() : all.substr(0, plus);
    }

    Accelerator out;
    if (!mods.empty()) {
        std::size_t start = 0;
        while (true) {
            auto plus = mods.find('+', start);
            std::string_view part = trim_ascii(mods.substr(start, plus == std::string_view::npos ? mods.npos
                                                                                                   : plus - start));
            // Reached by "Ctrl++L", where mods is "Ctrl+" and the part after its plus is empty.
            if (part.empty()) return fail("an empty part between two '+'");
            bool* flag = modifier(out, part);
            if (!flag) return fail("'" + std::string(part) + "' is not a modifier (Ctrl, Shift, Alt, Super)");
            // Aliases share one flag, so "Ctrl+Cmd+L" counts as a repeat too.
            if (*flag) return fail("the modifier '" + std::string(part) + "' is given twice");
            *flag = true;
            if (plus == std::string_view::npos) break;
            start = plus + 1;
        }
    }
    key_part = trim_ascii(key_part);
    if (key_part.empty()) return fail("no key after the modifiers");
    auto key = key_name(key_part);
    if (!key) {
        // Only picks the message: "Ctrl+Shift" ends in a modifier, which isn't an unknown key. The
        // returned pointer is just tested, so no flag changes.
        if (modifier(out, key_part)) return fail("no key after the modifiers");
        return fail("unknown key '" + std::string(key_part) + "'");
    }
    out.key = *key;
    return out;
}

// Modifiers come out in a fixed order whatever order they were written in: "shift+ctrl+l" gives
// "<Primary><Shift>l". The parser's error message is dropped.
std::optional<std::string> gtk_accelerator(std::string_view text) {
    auto parsed = parse_accelerator(text);
    if (!parsed) return std::nullopt;
    std::string out;
    if (parsed->control) out += "<Primary>";
    if (parsed->shift) out += "<Shift>";
    if (parsed->alt) out += "<Alt>";
    if (parsed->super) out += "<Super>";
    return out + parsed->key;
}

}  // namespace vyre::shell
