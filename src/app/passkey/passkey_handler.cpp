/*
 * Answers a page's passkey messages: whether passkeys work here, create, get and cancel. For
 * create and get, availability is learned first; then a ceremony begins, the options are checked,
 * the keyring is opened, the user is asked, a worker thread does the key work and the reply goes
 * out. Workers get copies and post their results back to the main thread, where the shared state
 * is used. A cancel can come between these steps, so later ones check that their token is still
 * current.
 */
#include "app/passkey/passkey_handler.h"

#include <algorithm>
#include <ctime>
#include <future>
#include <set>
#include <thread>
#include <utility>

#include "app/passkey/ceremony.h"
#include "app/passkey/credential_bytes.h"
#include "app/passkey/passkey_keys.h"
#include "app/passkey/passkey_messages.h"
#include "app/passkey/passkey_store.h"
#include "app/passkey/passkey_texts.h"
#include "app/passkey/relying_party.h"
#include "base/base64.h"
#include "base/languages.h"
#include "base/log.h"
#include "base/url.h"
#include "shell/app.h"
#include "shell/main_thread.h"
#include "shell/secrets.h"
#include "shell/sheets.h"

namespace vyre::passkey {
namespace {

// This build asks for presence with a dialog; it does not verify the user.
constexpr std::uint8_t kFlags = kUserPresent;

// A site that insists on a verified user must be refused before anything is
// shown or made: a passkey it would not accept could replace one it does.
bool refuses_verification(const std::optional<std::string>& user_verification) {
    // An absent value compares unequal to "required", so it passes, as "preferred" does. kFlags is
    // 0x01 and kUserVerified 0x04, so the mask gives 0 and "required" is refused.
    return user_verification == "required" && !(kFlags & kUserVerified);
}

// What all windows share: one ceremony at a time in the whole program.
struct PasskeyState : std::enable_shared_from_this<PasskeyState> {
    explicit PasskeyState(PasskeySetup s) : setup(std::move(s)) {}

    // Calls `then` with whether passkeys can be used here. The Secret Service
    // is asked once, on the first request, off the main thread: most pages
    // never ask, and a slow bus must not stall a window.
    void when_known(std::function<void(bool)> then) {
        // Once the answer is known `then` runs inside this call; before that it runs later from
        // the main loop. Callers must work with both.
        if (available) return then(*available);
        waiting.push_back(std::move(then));
        // The first caller starts the check; those that come while it runs only join the queue.
        if (waiting.size() > 1) return;
        // The shared pointer keeps the state alive until the answer is back. Both members are
        // written on the main thread, not here, so they need no lock.
        std::thread([self = shared_from_this()] {
            auto ready = shell::secret_service_ready();
            if (!ready) log("Passkeys are not available: " + ready.error());
            const bool ok = ready.ok();
            shell::run_on_main([self, ok] {
                self->available = ok;
                // `available` is set and the queue emptied before the first callback runs, so one
                // that calls when_known again is served at once and leaves the list being walked
                // alone.
                for (auto& f : std::exchange(self->waiting, {})) f(ok);
            });
        }).detach();
    }

    PasskeySetup setup;
    std::optional<bool> available;
    std::vector<std::function<void(bool)>> waiting;
    Ceremonies ceremonies;
    std::set<std::string> notice_shown;  // relying parties told this run that nothing fits
};

// Where one ceremony answers: the page's reply, its window, its token.
struct Ceremony {
    std::shared_ptr<PasskeyState> state;
    shell::App* app;
    std::string view;
    shell::MessageReply reply;
    std::uint64_t token = 0;
    FrameOrigin origin;

    void answer(const std::string& text) const {
        // The slot is freed before the page hears, so that its next request can begin. After a
        // cancel the token no longer matches: finish does nothing, but the reply is still sent.
        state->ceremonies.finish(token);
        reply.send(text);
    }
    void fail(PasskeyError error) const { answer(error_reply(error)); }
    // Looked up by label each time, as the window may close between two steps. Null then.
    shell::Window* window() const { return app->window(view); }

    // A dialog over the asking window, remembered so a cancel can close it.
    void ask(const DialogText& text, std::vector<std::string> choices,
             std::function<void(const Ceremony&, shell::SheetAnswer)> then) const {
        shell::Window* w = window();
        if (!w) return fail(PasskeyError::NotAllowed);
        shell::Sheet sheet;
        sheet.message = text.message;
        sheet.detail = text.detail;
        sheet.buttons = text.buttons;
        sheet.choices = std::move(choices);
        auto handle = shell::present_sheet(*w, sheet,
                                           [self = *this, then = std::move(then)](shell::SheetAnswer a) {
                                               // An answered sheet must not be closed again by a
                                               // later cancel, so its closer is dropped before
                                               // `then` goes on.
                                               self.state->ceremonies.clear_prompt(self.token);
                                               then(self, a);
                                           });
        // From here a cancel, or end_if_stale, can close the sheet through Ceremonies::end.
        state->ceremonies.set_prompt(token, [handle] { handle.close(); });
    }
    // A one-button notice, after which the ceremony ends with `error`.
    void notice(const DialogText& text, PasskeyError error) const {
        // The answer is not looked at: there is nothing to choose, and the page gets `error`
        // either way.
        ask(text, {}, [error](const Ceremony& c, shell::SheetAnswer) { c.fail(error); });
    }
    // Blocking work on a thread of its own; its result comes back here.
    template <typename T>
    void on_worker(std::function<T()> work, std::function<void(const Ceremony&, T)> then) const {
        // `work` must own what it uses, since the caller's frame may be gone when it runs. No
        // token check is made on the way back; `then` has to do that.
        std::thread([self = *this, work = std::move(work), then = std::move(then)]() mutable {
            T result = work();
            shell::run_on_main([self, then = std::move(then), result = std::move(result)]() mutable {
                then(self, std::move(result));
            });
        }).detach();
    }
    // Key work under the wrap key.
    template <typename T>
    void off_main(std::function<std::optional<T>(const Bytes& wrap_key)> work,
                  std::function<void(const Ceremony&, std::optional<T>)> then) const {
        on_worker<std::optional<T>>(
            [app_id = state->setup.app_id, work = std::move(work)]() -> std::optional<T> {
                // The key is fetched for this one piece of work, lent to it, and wiped before the
                // result goes back. A missing key and failed work both come out as none.
                auto key = shell::wrap_key(app_id);
                if (!key) {
                    log(key.error());
                    return std::nullopt;
                }
                auto result = work(*key);
                wipe(*key);
                return result;
            },
            std::move(then));
    }
    // Runs `then` once the keyring that holds the wrap key is open. A locked
    // one asks for its password now, before our dialog: a user who asked to
    // go on must not then meet a prompt that can still end it.
    void with_keyring_open(std::function<void(const Ceremony&)> then) const {
        on_worker<bool>(
            [app_id = state->setup.app_id] {
                auto open = shell::open_keyring(app_id);
                if (!open) log(open.error());
                return open.ok();
            },
            [then = std::move(then)](const Ceremony& c, bool open) {
                // Opening may have waited for a password; a ceremony cancelled meanwhile must not
                // go on to show its dialog.
                if (!open || !c.state->ceremonies.is_current(c.token)) return c.fail(PasskeyError::NotAllowed);
                then(c);
            });
    }
};

std::uint64_t now_seconds() {
    const std::time_t t = std::time(nullptr);
    // time() gives -1 on failure, which would turn into a huge unsigned date; 0 takes its place.
    return t > 0 ? static_cast<std::uint64_t>(t) : 0;
}

std::vector<std::string> ids_of(const std::vector<Descriptor>& list) {
    std::vector<std::string> ids;
    for (const Descriptor& d : list) ids.push_back(d.id);
    return ids;
}

struct NewPasskey {
    NewKey key;
    Bytes credential_id;
};

void finish_creation(const Ceremony& c, const CreateOptions& options, const std::string& rp_id,
                     const std::string& client_data, const std::string& user_handle, std::optional<NewPasskey> made) {
    // None when the wrap key, the new key or the random id could not be had. After a cancel the
    // new key is dropped here, before the store is touched.
    if (!made || !c.state->ceremonies.is_current(c.token)) return c.fail(PasskeyError::NotAllowed);
    const Bytes& point = made->key.public_key;
    // For any other shape the encoders return empty bytes; such a key must be neither stored nor
    // reported.
    if (point.size() != 65 || point[0] != 0x04) return c.fail(PasskeyError::NotAllowed);
    const Bytes auth_data = creation_authenticator_data(rp_id, kFlags, made->credential_id, cose_public_key(point));
    // The id is kept in base64url but the key reference in plain base64, which sign_for undoes
    // with base64_decode.
    Passkey passkey{base64url_encode(made->credential_id), rp_id, user_handle, options.user.name,
                    options.user.display_name, base64_encode(made->key.reference), now_seconds()};
    // Saved before the page is answered: a site that registered a key we failed to keep could not
    // be signed in to with it.
    if (auto saved = save_passkey(c.state->setup.store, passkey); !saved) {
        log("Failed to save a passkey: " + saved.error());
        return c.fail(PasskeyError::NotAllowed);
    }
    // The site has a passkey now, so if nothing fits later in this run the notice may show once
    // more.
    c.state->notice_shown.erase(rp_id);
    c.answer(attestation_reply({made->credential_id, none_attestation_object(auth_data), auth_data, client_data,
                                subject_public_key_info(point), options.cred_props}));
}

// The options are checked before the consent dialog and before a key is made, so a refused request
// leaves nothing behind. The order decides the error: a relying party that does not fit the origin
// gives Security even if the algorithms are unsupported too.
void create_passkey(const Ceremony& c, const CreateOptions& options, const Store& store) {
    auto rp_id = rp_id_for_origin(c.origin, options.rp.id);
    if (!rp_id) return c.fail(PasskeyError::Security);
    auto user_id = base64url_decode(options.user.id);
    // The limit is on the decoded bytes, not the text: 64 bytes take 86 base64url characters
    // without padding.
    if (!user_id || user_id->empty() || user_id->size() > 64) return c.fail(PasskeyError::Type);
    // An empty list makes no demand and passes. Otherwise one entry must be ES256 (-7), the
    // algorithm cose_public_key writes; a list of -257 alone is refused.
    if (!options.params.empty() && std::none_of(options.params.begin(), options.params.end(), [](const Parameter& p) {
            return p.type == "public-key" && p.alg == -7;
        }))
        return c.fail(PasskeyError::NotSupported);
    if (options.selection && (options.selection->authenticator_attachment == "cross-platform" ||
                              refuses_verification(options.selection->user_verification)))
        return c.fail(PasskeyError::NotAllowed);
    const UiLanguage language = detect_ui_language();
    // The site lists the passkeys it already knows. If one of them is in the store the user is
    // told, and no second one is made.
    if (!excluded_passkeys(store, *rp_id, ids_of(options.exclude)).empty())
        return c.notice(exclusion_notice(*rp_id, language), PasskeyError::InvalidState);
    auto client_data = client_data_json("webauthn.create", options.challenge, c.origin);
    if (!client_data) return c.fail(PasskeyError::Type);
    const std::string user_handle = base64url_encode(*user_id);
    const std::string& account = options.user.name.empty() ? options.user.display_name : options.user.name;

    // Runs when the dialog is answered, after this function has returned, so it holds copies and
    // not references.
    auto consented = [options, rp_id = *rp_id, client_data = *client_data, user_handle](const Ceremony& c,
                                                                                        shell::SheetAnswer a) {
        if (a.button != 0 || !c.state->ceremonies.is_current(c.token)) return c.fail(PasskeyError::NotAllowed);
        c.off_main<NewPasskey>(
            [](const Bytes& wrap_key) -> std::optional<NewPasskey> {
                auto key = create_key(wrap_key);
                auto id = random_bytes(16);
                // The key and its id are useful only together; if either failed, the other is
                // dropped.
                if (!key || !id) return std::nullopt;
                return NewPasskey{std::move(*key), std::move(*id)};
            },
            [options, rp_id, client_data, user_handle](const Ceremony& c, std::optional<NewPasskey> made) {
                finish_creation(c, options, rp_id, client_data, user_handle, std::move(made));
            });
    };
    DialogText text = consent(c.state->setup.product, prompt_reason(true, *rp_id, language), account, language);
    c.with_keyring_open([text, consented](const Ceremony& c) { c.ask(text, {}, consented); });
}

void sign_for(const Ceremony& c, const Passkey& passkey, const std::string& client_data) {
    auto reference = base64_decode(passkey.key);
    if (!reference) return c.fail(PasskeyError::NotAllowed);
    const Bytes auth_data = assertion_authenticator_data(passkey.rp_id, kFlags);
    // The signature covers the authenticator data and then the client data's hash: 32 + 1 + 4
    // bytes and 32 more, 69 in all. The reply must carry the same auth_data and client_data, or
    // the site's check fails.
    Bytes message = auth_data;
    const auto client_hash = sha256(client_data);
    message.insert(message.end(), client_hash.begin(), client_hash.end());
    c.off_main<Bytes>(
        [reference = *reference, message](const Bytes& wrap_key) {
            return sign_with_stored_key(reference, wrap_key, message);
        },
        [passkey, auth_data, client_data](const Ceremony& c, std::optional<Bytes> signature) {
            // A signature finished after a cancel is dropped here and not sent.
            if (!signature || !c.state->ceremonies.is_current(c.token)) return c.fail(PasskeyError::NotAllowed);
            c.answer(assertion_reply({passkey.id, auth_data, client_data, *signature, passkey.user_handle}));
        });
}

void get_assertion(const Ceremony& c, const GetOptions& options, const Store& store) {
    auto rp_id = rp_id_for_origin(c.origin, options.rp_id);
    if (!rp_id) return c.fail(PasskeyError::Security);
    auto client_data = client_data_json("webauthn.get", options.challenge, c.origin);
    if (!client_data) return c.fail(PasskeyError::Type);
    if (refuses_verification(options.user_verification)) return c.fail(PasskeyError::NotAllowed);
    const UiLanguage language = detect_ui_language();
    auto candidates = order_candidates(allowed_passkeys(store, *rp_id, ids_of(options.allow)));
    if (candidates.empty()) {
        // insert says whether the site is new to the set. The first miss shows the notice; later
        // ones are refused without a dialog, until a passkey created for the site clears the
        // entry.
        if (!c.state->notice_shown.insert(*rp_id).second) return c.fail(PasskeyError::NotAllowed);
        return c.notice(no_passkey_notice(*rp_id, language), PasskeyError::NotAllowed);
    }
    // The picker's choice is used as an index into `candidates`, so the labels must keep their
    // order.
    const auto labels = account_labels(candidates, local_date_time);
    // Every use is asked for: the picker when there is a choice, else the
    // consent dialog naming the one account.
    auto then = [candidates, client_data = *client_data](const Ceremony& c, shell::SheetAnswer a) {
        // A single candidate comes with no list, so index 0 is taken and only the button counts.
        // With three, a choice of -1 or 3 is outside 0 to 2 and refused.
        const int chosen = candidates.size() == 1 ? 0 : a.choice;
        if (a.button != 0 || chosen < 0 || chosen >= int(candidates.size()) ||
            !c.state->ceremonies.is_current(c.token))
            return c.fail(PasskeyError::NotAllowed);
        sign_for(c, candidates[std::size_t(chosen)], client_data);
    };
    const bool picking = candidates.size() > 1;
    DialogText text = picking ? account_picker(*rp_id, language)
                              : consent(c.state->setup.product, prompt_reason(false, *rp_id, language), labels[0],
                                        language);
    std::vector<std::string> choices = picking ? labels : std::vector<std::string>{};
    c.with_keyring_open([text, choices, then](const Ceremony& c) { c.ask(text, choices, then); });
}

// Runs once passkeys are known to be usable or not; the window may be gone.
void start_ceremony(const std::shared_ptr<PasskeyState>& state, shell::App& app, const std::string& view,
                    const Request& request, const std::string& origin, const shell::MessageReply& reply,
                    bool available) {
    shell::Window* window = app.window(view);
    // The focus is tested now, not when the message came, as the availability check may have taken
    // a while. A page in the background cannot start a ceremony.
    if (!available || !window || !window->has_focus()) return reply.send(error_reply(PasskeyError::NotAllowed));
    // A prompt on a hidden or closed window would hold the only slot with nobody to answer it. A
    // minimized window counts as showing, since the user can bring it back.
    state->ceremonies.end_if_stale([&app](std::string_view label) {
        shell::Window* w = app.window(label);
        return w && (w->is_visible() || w->is_minimized());
    });
    auto token = state->ceremonies.begin(view, request.id);
    if (!token) return reply.send(error_reply(PasskeyError::NotAllowed));
    // From here the slot is taken: each way out has to go through c.fail or c.answer, or later
    // requests would find it busy.
    const Ceremony c{state, &app, view, reply, *token, origin_from_text(origin)};
    if (!request.user_active) return c.fail(PasskeyError::NotAllowed);
    auto store = read_store(state->setup.store);
    if (!store) return c.fail(PasskeyError::NotAllowed);
    // handle_message has already dealt with cancel and availability requests, so what is not a
    // create here is a get.
    if (auto* create = std::get_if<CreateOptions>(&request.body))
        create_passkey(c, *create, *store);
    else
        get_assertion(c, std::get<GetOptions>(request.body), *store);
}

void handle_message(const std::shared_ptr<PasskeyState>& state, const FrameOrigin& site, shell::Window& window,
                    const shell::PageMessage& message, const shell::MessageReply& reply) {
    auto request = parse_request(message.body);
    if (!request) return reply.send(error_reply(PasskeyError::Type));
    if (!message.main_frame) return reply.send(error_reply(PasskeyError::NotAllowed));
    // Handled before the origin check, since it can end only a ceremony of this same window with
    // this request id. The reply is the same whether or not one ended.
    if (std::holds_alternative<CancelRequest>(request->body)) {
        state->ceremonies.cancel(window.label(), request->id);
        return reply.send(cancel_reply());
    }
    // Another site shown in the window (a page it was sent to, a window a
    // frame opened) has no passkeys here, and learns nothing of ours.
    const bool from_site = is_site_origin(origin_from_text(message.origin), site);
    if (std::holds_alternative<AvailableRequest>(request->body)) {
        // Answered at once, without starting the Secret Service check.
        if (!from_site) return reply.send(available_reply(false));
        return state->when_known([reply](bool available) { reply.send(available_reply(available)); });
    }
    if (!from_site) return reply.send(error_reply(PasskeyError::NotAllowed));
    // The label is captured and not the window, which may close before the check is done. The
    // origin stays the one the message came from, whatever the window shows later.
    state->when_known([state, app = &window.app(), view = window.label(), request = std::move(*request),
                       origin = message.origin, reply](bool available) {
        start_ceremony(state, *app, view, request, origin, reply, available);
    });
}

}  // namespace

void install_passkey_handler(shell::Window& window, const PasskeySetup& setup, const std::string& site_url) {
    shell::App& app = window.app();
    // The first window makes the state, with its own setup; later windows share it, which is what
    // holds the whole program to one ceremony.
    auto state = app.state<PasskeyState>();
    if (!state) {
        state = std::make_shared<PasskeyState>(setup);
        app.manage(state);
    }
    auto url = Url::parse(site_url);
    // Only the address's origin is kept for the comparison; its path and query play no part.
    const FrameOrigin site = url ? origin_from_text(url->origin()) : FrameOrigin{};
    window.set_message_handler(kHandlerName, [state, site](shell::Window& w, const shell::PageMessage& m,
                                                           const shell::MessageReply& r) {
        handle_message(state, site, w, m, r);
    });
}

}  // namespace vyre::passkey
