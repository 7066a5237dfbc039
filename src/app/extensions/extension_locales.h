// An extension's message catalogues (_locales/<lang>/messages.json): the
// "__MSG_name__" texts of its manifest and what i18n.getMessage answers.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyre::extensions {

struct Message {
    std::optional<std::string> message;  // none when "message" is no text
    std::map<std::string, std::string> placeholders;  // lower-case name -> content
};

// Keyed by the lower-case message name; of names that differ only in case,
// the first in byte order wins.
using Catalogue = std::map<std::string, Message>;

// None when the file is missing, no UTF-8 JSON, or no object.
std::optional<Catalogue> read_catalogue(const std::filesystem::path& file);

// The catalogue of the locale folder `locale` ("en", "de_AT"); none when
// `locale` is not one plain path component (no "/", "." or "..").
std::optional<Catalogue> read_locale_catalogue(const std::filesystem::path& extension_folder, std::string_view locale);

// "de-AT.UTF-8", "de_AT@euro" -> "de_AT"; "C", "POSIX" and "" -> "en".
std::string normalise_ui_locale(std::string_view language);

// The user's language from the environment (LANGUAGE's first entry, else
// LC_ALL, LC_MESSAGES, LANG), normalised.
std::string user_ui_language();

struct Locales {
    std::string ui_locale;               // as normalise_ui_locale gives it
    std::vector<Catalogue> catalogues;   // asked in order: the user's language, its base language, the default
};

// The user's language ("de_AT"), its base language ("de"), then the
// default locale, each where the extension has it.
Locales load_locales(const std::filesystem::path& extension_folder, const std::optional<std::string>& default_locale,
                     std::string_view ui_language);

// i18n.getMessage: the message with its placeholders and $1..$9 filled in
// ("$$" is a "$"); "@@extension_id" and "@@ui_locale" are built in; an
// unknown name gives the empty text.
std::string get_message(const Locales& locales, std::string_view extension_id, std::string_view name,
                        const std::vector<std::string>& substitutions = {});

// Every "__MSG_name__" in `text` replaced by its message (empty when
// unknown); other text as it is.
std::string substitute_messages(std::string_view text, const Locales& locales, std::string_view extension_id);

}  // namespace vyre::extensions
