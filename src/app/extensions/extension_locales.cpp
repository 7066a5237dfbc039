/*
 * Finds an extension's message catalogues on disk and turns message names into finished texts.
 * load_locales works out which locale folders to try and keeps the catalogues that could be read;
 * get_message and substitute_messages then work from that Locales value alone and touch no files.
 * A lookup takes the first catalogue with a text for the name, fills its named placeholders, then
 * its numbered substitutions. Names are lower-cased both when stored and when looked up, so the
 * two sides must change together.
 */
#include "app/extensions/extension_locales.h"

#include <cstdlib>

#include "base/text.h"
#include "shell/files.h"
#include "shell/json_reader.h"

namespace vyre::extensions {
namespace fs = std::filesystem;

namespace {

// "@" is allowed so that "@@ui_locale" can stand in a "__MSG_" marker; "-" is not, so a marker
// with one stays as text.
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '@';
}

bool is_name(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!is_name_char(c)) return false;
    return true;
}

// "$name$" -> the placeholder's content; anything else stays.
std::string fill_placeholders(const Message& m) {
    // The text must be present: find_message returns no entry without one.
    const std::string& text = *m.message;
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '$') {
            std::size_t close = text.find('$', i + 1);
            if (close != std::string::npos) {
                std::string name = ascii_lower(std::string_view(text).substr(i + 1, close - i - 1));
                auto found = m.placeholders.find(name);
                if (is_name(name) && found != m.placeholders.end()) {
                    out += found->second;
                    i = close + 1;
                    continue;
                }
            }
        }
        // Copying one character on a failed match lets the second "$" open the next try: in "$5
        // $name$" the pair around "5 " is no name, yet "$name$" is still found.
        out += text[i++];
    }
    return out;
}

std::string fill_substitutions(std::string_view text, const std::vector<std::string>& substitutions) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size()) {
            char next = text[i + 1];
            if (next == '$') {
                out += '$';
                ++i;
                continue;
            }
            if (next >= '1' && next <= '9') {
                std::size_t n = static_cast<std::size_t>(next - '1');
                // A number without a substitution gives nothing, and one digit is read: with the
                // single substitution "x", "$1$2" gives "x" and "$10" gives "x0".
                if (n < substitutions.size()) out += substitutions[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

const Message* find_message(const Locales& locales, std::string_view name) {
    std::string key = ascii_lower(name);
    for (const Catalogue& c : locales.catalogues) {
        auto found = c.find(key);
        // An entry without a text does not hide one in a later catalogue. The pointer is into
        // `locales`, which must outlive its use.
        if (found != c.end() && found->second.message) return &found->second;
    }
    return nullptr;
}

}  // namespace

std::optional<Catalogue> read_catalogue(const fs::path& file) {
    auto text = shell::read_text_file(file);
    if (!text || !*text) return std::nullopt;  // the reader refuses bad UTF-8
    auto doc = json::parse(**text);
    if (!doc || !doc->value.is_object()) return std::nullopt;
    Catalogue catalogue;
    // The object's members come in byte order: emplace keeps the first.
    for (const auto& [key, entry] : doc->value.items()) {
        Message m;
        if (entry.is_object()) {
            if (auto found = entry.find("message"); found != entry.end() && found->is_string())
                m.message = found->get<std::string>();
            if (auto ph = entry.find("placeholders"); ph != entry.end() && ph->is_object())
                for (const auto& [name, value] : ph->items()) {
                    auto content = value.is_object() ? value.find("content") : value.end();
                    if (value.is_object() && content != value.end() && content->is_string())
                        m.placeholders.emplace(ascii_lower(name), content->get<std::string>());
                }
        }
        // Upper case sorts before lower case, so of "Title" and "title" the former fills the key
        // "title". An entry with no usable text is stored too.
        catalogue.emplace(ascii_lower(key), std::move(m));
    }
    return catalogue;
}

std::optional<Catalogue> read_locale_catalogue(const fs::path& extension_folder, std::string_view locale) {
    if (locale.empty() || locale == "." || locale == ".." || locale.find('/') != std::string_view::npos ||
        locale.find('\0') != std::string_view::npos)
        return std::nullopt;
    return read_catalogue(extension_folder / "_locales" / std::string(locale) / "messages.json");
}

std::string normalise_ui_locale(std::string_view language) {
    std::string_view tag = language.substr(0, language.find_first_of(".@"));
    std::string out;
    for (char c : tag) out += c == '-' ? '_' : c;
    // Tested after the cut, so "C.UTF-8" gives "en" as well.
    if (out.empty() || out == "C" || out == "POSIX") return "en";
    return out;
}

std::string user_ui_language() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string text = value;
        // LANGUAGE is a list; its first entry counts.
        if (auto colon = text.find(':'); colon != std::string::npos) text.resize(colon);
        // A LANGUAGE of ":de" is empty once cut, so the next variable is asked.
        if (!text.empty()) return normalise_ui_locale(text);
    }
    return normalise_ui_locale("");
}

Locales load_locales(const fs::path& extension_folder, const std::optional<std::string>& default_locale,
                     std::string_view ui_language) {
    Locales locales;
    locales.ui_locale = normalise_ui_locale(ui_language);
    std::vector<std::string> order{locales.ui_locale};
    if (auto cut = locales.ui_locale.find('_'); cut != std::string::npos) order.push_back(locales.ui_locale.substr(0, cut));
    if (default_locale) order.push_back(*default_locale);
    for (std::size_t i = 0; i < order.size(); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i; ++j) seen = seen || order[j] == order[i];
        // With "en_US" and the default "en" the order is en_US, en, en; the repeat would read the
        // same file again.
        if (seen) continue;
        if (auto c = read_locale_catalogue(extension_folder, order[i])) locales.catalogues.push_back(std::move(*c));
    }
    return locales;
}

std::string get_message(const Locales& locales, std::string_view extension_id, std::string_view name,
                        const std::vector<std::string>& substitutions) {
    // The built-in names are matched exactly and before the catalogues, so an extension's own
    // entry cannot replace them.
    if (name == "@@extension_id") return std::string(extension_id);
    if (name == "@@ui_locale") return locales.ui_locale;
    const Message* m = find_message(locales, name);
    if (!m) return "";
    // The order matters: a placeholder's content may hold "$1", which the second pass must still
    // see.
    return fill_substitutions(fill_placeholders(*m), substitutions);
}

std::string substitute_messages(std::string_view text, const Locales& locales, std::string_view extension_id) {
    constexpr std::string_view open = "__MSG_";
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = text.find(open, i);
        if (start == std::string_view::npos) break;
        std::size_t close = text.find("__", start + open.size());
        if (close == std::string_view::npos) break;
        std::string_view name = text.substr(start + open.size(), close - start - open.size());
        out += text.substr(i, start - i);
        if (is_name(name)) {
            out += get_message(locales, extension_id, name);
            // The inserted message is not searched again, so a marker inside it stays as text.
            i = close + 2;
        } else {
            // Skips just the opening, so that a marker overlapping the rejected name is found: in
            // "__MSG_a b __MSG_c__" the first name is "a b ", and the next search still meets
            // "__MSG_c__".
            out += text.substr(start, open.size());
            i = start + open.size();
        }
    }
    out += text.substr(i);
    return out;
}

}  // namespace vyre::extensions
