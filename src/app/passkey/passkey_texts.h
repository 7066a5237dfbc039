// What the passkey dialogs say, in the program's five languages, and how an
// account is named in the picker.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/passkey/passkey_store.h"
#include "base/languages.h"

namespace vyre::passkey {

struct DialogText {
    std::string message;
    std::string detail;                // may be empty
    std::vector<std::string> buttons;  // the first is the default
};

// The page excludes a passkey this program holds for `rp_id`.
DialogText exclusion_notice(std::string_view rp_id, UiLanguage language);
// No passkey of this program fits the request.
DialogText no_passkey_notice(std::string_view rp_id, UiLanguage language);
// The reason the presence dialog gives, with `rp_id` in place, as `consent`
// takes it.
std::string prompt_reason(bool creating, std::string_view rp_id, UiLanguage language);
// Picking one of several accounts: Continue and Cancel.
DialogText account_picker(std::string_view rp_id, UiLanguage language);
// Before a key is used: the program names itself and what the site asks
// (`reason`, as the key prompts word it); `account` under it. Continue and
// Cancel.
DialogText consent(std::string_view product, std::string_view reason, std::string_view account,
                   UiLanguage language);

// The passkeys a request may use, newest first; equal times keep store order.
std::vector<Passkey> order_candidates(std::vector<Passkey> candidates);

// One label per candidate, in order: the user name, else the display name,
// else the relying-party id; a name two candidates share also shows when
// each was made, through `when` (seconds since 1970 to local text).
std::vector<std::string> account_labels(const std::vector<Passkey>& candidates,
                                        const std::function<std::string(std::uint64_t)>& when);

// Seconds since 1970 as the user's locale writes a date and a time.
std::string local_date_time(std::uint64_t seconds);

}  // namespace vyre::passkey
