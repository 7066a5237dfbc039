/*
 * Builds the run's extensions from their folders and connects them to the app. The constructor
 * loads the folders, installs the app's handlers for files, messages and closed documents, and
 * starts the backgrounds last, as their pages depend on those handlers. Views made for an
 * extension are noted in page_views_, which later tells its own pages from other askers. App
 * windows enter through add_tab; from then on their load signals pass through tab_load, become
 * JSON events and reach the pages through tell_pages. A tab's view id is the key that joins
 * tab_windows_, watched_ and tabs_.
 */
#include "app/extensions/extension_host.h"

#include <chrono>
#include <cstdlib>
#include <utility>

#include "app/extensions/api_groups.h"
#include "app/extensions/content_scripts.h"
#include "app/extensions/extension_api.h"
#include "app/extensions/extension_platform.h"
#include "app/extensions/extension_scripts.h"
#include "base/log.h"
#include "base/url.h"
#include "shell/files.h"
#include "shell/main_thread.h"

namespace vyre::extensions {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Stands as the page name, under the extension's base address, for a background that is given as a
// list of scripts.
constexpr const char* kBackgroundPage = "_generated_background_page.html";

class MainLoopTimer : public Timer {
public:
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        shell::run_after(delay, std::move(fire));
    }
};

// Wall-clock time in whole milliseconds since the epoch, held as a double; it stamps the
// navigation steps.
double now_ms() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// Escapes text for a double-quoted attribute; a single quote passes unchanged. Going character by
// character over the input keeps the "&" of an entity just written from being escaped again: a"b&c
// becomes a&quot;b&amp;c.
std::string html_attribute(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// What the API script knows of the extension, as a JSON literal.
std::string api_info(const ExtensionHost::Extension& x, bool content_script, const PlatformInfo& platform) {
    // Each message with stand-ins for $1..$9 that the script fills in.
    std::vector<std::string> markers;
    for (char d = '1'; d <= '9'; ++d) markers.push_back(std::string("\x01") + d);
    // Gathers the names of all catalogues. A name found in several is filled once, since
    // get_message receives the whole set of locales and not the catalogue at hand.
    json messages = json::object();
    for (const Catalogue& catalogue : x.locales.catalogues)
        for (const auto& [name, _] : catalogue)
            if (!messages.contains(name)) messages[name] = get_message(x.locales, x.id, name, markers);
    // Locale folders use an underscore and language tags a hyphen: "en_US" stays so in uiLocale
    // and becomes "en-US" in uiLanguage.
    std::string language = x.locales.ui_locale;
    std::replace(language.begin(), language.end(), '_', '-');
    json info = {{"id", x.id},
                 {"baseUrl", x.base_url},
                 {"manifest", x.manifest.raw.is_object() ? x.manifest.raw : json::object()},
                 {"messages", std::move(messages)},
                 {"uiLocale", x.locales.ui_locale},
                 {"uiLanguage", language},
                 {"contentScript", content_script},
                 {"platform", {{"os", platform.os}, {"arch", platform.arch}, {"nacl_arch", platform.nacl_arch}}}};
    // ASCII only: no line separator ends the literal early.
    return info.dump(-1, ' ', true, json::error_handler_t::replace);
}

// A content script's world first gets its channel, named for the world.
std::string prelude(const ExtensionHost::Extension& x, bool content_script) {
    // Worked out on the first call and shared by all later preludes.
    static const PlatformInfo platform = this_platform();
    // The embedded source is wrapped as a function expression and called at once with the info
    // literal as its argument.
    std::string api =
        "(" + std::string(embedded::extension_api()) + ")(" + api_info(x, content_script, platform) + ");";
    if (!content_script) return api;
    return "(" + std::string(embedded::world_channel()) + ")(" + json(extension_world(x.host)).dump() + ");\n" + api;
}

}  // namespace

// A borrowed pointer, null until ensure has handed a host to the app. While the constructor runs,
// this still finds nothing.
ExtensionHost* ExtensionHost::of(shell::App& app) { return app.state<ExtensionHost>().get(); }

ExtensionHost* ExtensionHost::ensure(shell::App& app, const fs::path& directory, bool incognito) {
    if (auto* host = of(app)) return host;
    if (list_extension_directories(directory).empty()) return nullptr;
    auto host = std::make_shared<ExtensionHost>(app, directory, incognito);
    // Handed over before the watcher is told, so that a watcher calling of(app) finds this host.
    app.manage(host);
    // A page action's item stays hidden until the extension shows it.
    host->action_changed();
    return host.get();
}

// The order of the members in the class matters here: storage_ is declared before net_rules_,
// which is built from it, and timer_ before deferral_, which keeps a reference to it and so is
// destroyed first.
ExtensionHost::ExtensionHost(shell::App& app, fs::path directory, bool incognito)
    : app_(app),
      directory_(std::move(directory)),
      incognito_(incognito),
      ui_language_(user_ui_language()),
      storage_(incognito ? std::nullopt : std::optional<fs::path>(app.data_dir() / "extension-storage")),
      net_rules_(storage_, incognito ? std::nullopt : std::optional<fs::path>(app.data_dir() / "content-filters")),
      timer_(std::make_unique<MainLoopTimer>()) {
    auto folders = list_extension_directories(directory_);
    // The count is of folders, not of extensions that load well, so each folder has to report
    // once. With three folders of which one is broken, the broken one reports in the loop below
    // and the other two when their request rules are done.
    deferral_ = std::make_unique<ExtensionDeferral>(folders.size(), *timer_, [](std::string_view line) { log(line); });
    records_ = discover_extensions(directory_, ui_language_);

    std::vector<std::string> worlds;
    for (const fs::path& folder : folders) {
        load(folder);
        // Its request rules are on the web views before the first page loads.
        const Extension* x = find(folder.filename().string());
        // No entry after load means that it gave up on the folder. Without this report the count
        // would not reach zero, and deferred work would have to wait for the timer.
        if (!x) deferral_->load_finished();
        else net_rules_.load(x->id, x->folder, x->manifest, [this] { deferral_->load_finished(); });
    }
    for (const auto& [id, x] : extensions_) worlds.push_back(extension_world(x->host));
    app_.set_extension_worlds(std::move(worlds));
    app_.set_extension_folders([this](const shell::ExtensionFileRequest& request) -> std::optional<fs::path> {
        const Extension* x = find_by_host(request.host);
        if (!x) return std::nullopt;
        // A view counts as the extension's own when page_views_ maps it to this id; an unknown
        // view, such as an app window's, does not.
        auto owner = page_views_.find(request.view);
        ExtensionFileAsk who{owner != page_views_.end() && owner->second == x->id, request.ask};
        // Drops the trailing slash, as an origin is written without one.
        std::string own_origin = x->base_url.substr(0, x->base_url.size() - 1);
        if (!may_serve_extension_file(who, own_origin, request.path, x->manifest.web_accessible)) return std::nullopt;
        return x->folder;
    });
    app_.set_extension_messages(
        [this](std::uint64_t view, const shell::ExtensionMessage& message, shell::ExtensionReply reply) {
            handle_extension_message(*this, view, message, std::move(reply));
        });
    app_.set_extension_documents_gone([this](std::uint64_t view) { ports_document_gone(*this, view); });
    offer_context_menu_items(*this);
    // Comes last because a background page may ask for files and send messages as soon as it
    // loads, which needs the handlers set above.
    for (auto& [id, x] : extensions_) start_background(*x);
}

// The handlers set in the constructor hold this host's address, so they are replaced by empty ones
// before the members go.
ExtensionHost::~ExtensionHost() {
    app_.set_context_menu({});
    app_.set_extension_messages({});
    app_.set_extension_documents_gone({});
    app_.set_extension_folders({});
}

// Reads one extension folder, whose name is the id. Both failures return before anything is added
// to the members, so a broken extension leaves no scripts, styles or action behind, and its
// absence from extensions_ is how the constructor learns of it.
void ExtensionHost::load(const fs::path& folder) {
    std::string id = folder.filename().string();
    auto manifest = load_extension_manifest(folder, ui_language_);
    if (!manifest) return log("Could not read the extension " + id + ": " + manifest.error());
    auto x = std::make_unique<Extension>();
    x->id = id;
    x->host = extension_url_host(id);
    x->folder = folder;
    x->manifest = std::move(*manifest);
    x->locales = load_locales(folder, x->manifest.default_locale, ui_language_);
    x->base_url = std::string(shell::kExtensionScheme) + "://" + x->host + "/";
    // The preludes embed the id, base address, manifest and messages, and the content one also the
    // world named after the host, so all of these have to be set by now.
    x->page_prelude = prelude(*x, false);
    x->content_prelude = prelude(*x, true);
    auto parts = content_parts(folder, x->manifest.content_scripts, extension_world(x->host), x->content_prelude);
    if (!parts) return log("Could not load the extension " + id + ": " + parts.error());
    for (auto& s : parts->scripts) window_scripts_.push_back(std::move(s));
    for (auto& s : parts->styles) window_styles_.push_back(std::move(s));
    if (x->manifest.action != ActionKind::none)
        actions_.emplace(id, ActionState(x->manifest.action, x->manifest.action_title, x->manifest.popup_page.value_or("")));
    // Moves x away, so this has to stay the last use of it.
    extensions_[id] = std::move(x);
}

// Handles three cases: a page of the extension's own, a list of scripts for which a page is
// written here, and no background. A page address that leaves the extension is treated like the
// last case.
void ExtensionHost::start_background(Extension& x) {
    const Background& bg = x.manifest.background;
    std::optional<std::string> page;
    if (bg.kind == Background::Kind::page) {
        page = page_url(x, bg.page);
        // Without a background, messages go to the extension's other pages
        // at once instead of waiting for one that never comes.
        if (!page) log("Could not load the background page of the extension " + x.id + ": it leaves the extension");
    }
    if (bg.kind == Background::Kind::none || (bg.kind == Background::Kind::page && !page)) {
        x.background_ready = true;
        return;
    }
    x.background = make_hidden_view(x);
    // The callback keeps the id and looks the extension up again, rather than holding a reference
    // to it.
    std::string id = x.id;
    // Told once, when its page first stands.
    auto told = std::make_shared<bool>(false);
    // The view may load more than once, but waiting work and the install event belong to the first
    // load. The flag is shared so that copies of this callback see the same value.
    x.background->on_loaded([this, id, told] {
        if (*told) return;
        *told = true;
        auto found = extensions_.find(id);
        if (found == extensions_.end()) return;
        Extension* loaded = found->second.get();
        // Set before the waiting functions run, so that one which calls when_background_ready
        // again runs its work at once instead of queueing it. The list is moved out first, as
        // running from the member itself would break if it changed meanwhile.
        loaded->background_ready = true;
        auto waiting = std::move(loaded->waiting);
        loaded->waiting.clear();
        for (auto& fn : waiting) fn();
        // The functions just run can do anything, so the view is checked again before its id is
        // used. Leaving here also skips install_reason, which would note the version without the
        // event having been sent.
        if (!loaded->background) return;
        if (auto reason = install_reason(*loaded))
            shell::call_in_view(loaded->background->id(), "", kDeliverBody,
                                json({{"type", "installed"}, {"reason", *reason}}).dump());
    });
    if (page) return x.background->load(*page);
    // Scripts keep the manifest's order. The leading slash makes "bg.js" resolve to "/bg.js" at
    // the root of the extension's origin.
    std::string html = "<!DOCTYPE html><meta charset=\"utf-8\">";
    for (const auto& script : bg.scripts)
        html += std::string("<script") + (bg.module ? " type=\"module\"" : "") + " src=\"/" +
                html_attribute(script) + "\"></script>";
    x.background->load_html(html, x.base_url + kBackgroundPage);
}

// Compares the version with the one noted at an earlier start, and notes the new one. With no
// marker, version 1.0 gives "install"; the next start with 1.0 gives none; a start with 1.1 gives
// "update".
std::optional<std::string> ExtensionHost::install_reason(const Extension& x) {
    // Nothing is kept for an incognito host: every start is an install.
    auto marker = storage_.file(x.id, "installed");
    if (!marker) return "install";
    auto seen = shell::read_text_file(*marker);
    if (seen && *seen && **seen == x.manifest.version) return std::nullopt;
    // A missing marker and one that could not be read both count as a first run.
    bool first = !seen || !*seen;
    // A failed write is let pass: the extension still starts, and the next start gives a reason
    // again.
    if (auto made = shell::ensure_private_dir(marker->parent_path()); made)
        (void)shell::write_file_atomic(*marker, x.manifest.version);
    return first ? "install" : "update";
}

// The pointer is borrowed. The map holds its extensions through unique_ptr, so adding others does
// not move this one.
const ExtensionHost::Extension* ExtensionHost::find(const std::string& id) const {
    auto found = extensions_.find(id);
    return found == extensions_.end() ? nullptr : found->second.get();
}

// A plain scan, as the map is keyed by id and not by host.
const ExtensionHost::Extension* ExtensionHost::find_by_host(const std::string& host) const {
    for (const auto& [id, x] : extensions_)
        if (x->host == host) return x.get();
    return nullptr;
}

// Resolving can lead elsewhere when the path is itself a full address, so scheme and host are
// compared afterwards. "popup.html" gives an address under base_url, while a full https address
// gives none.
std::optional<std::string> ExtensionHost::page_url(const Extension& x, const std::string& path) const {
    auto base = Url::parse(x.base_url);
    auto url = base ? base->resolve(path) : std::nullopt;
    if (!url || url->scheme() != base->scheme() || url->host() != base->host()) return std::nullopt;
    return url->text();
}

namespace {

// Where the extension's pages may read across origins: its host
// permissions, every one granted.
std::vector<std::string> reached_patterns(const ExtensionManifest& manifest) {
    std::vector<std::string> hosts = manifest.host_permissions;
    hosts.insert(hosts.end(), manifest.optional_host_permissions.begin(), manifest.optional_host_permissions.end());
    return engine_patterns(hosts);
}

// What the extension's own pages may do that web pages may not.
void grant_page_powers(std::uint64_t view, const ExtensionManifest& manifest) {
    shell::allow_cross_origin(view, reached_patterns(manifest));
    if (asks_permission(manifest, {"clipboardRead", "clipboardWrite"}))
        shell::allow_clipboard(view);
}

}  // namespace

// The view is noted and given its powers before the caller loads anything into it; otherwise its
// first file requests would not count as coming from the extension's own page.
std::unique_ptr<shell::ExtensionView> ExtensionHost::make_hidden_view(const Extension& x) {
    shell::UserScript api;
    api.source = x.page_prelude;
    auto view = std::make_unique<shell::ExtensionView>(app_, std::vector<shell::UserScript>{api}, incognito_);
    note_view(view->id(), x.id);
    grant_page_powers(view->id(), x.manifest);
    return view;
}

// Follows the same order as make_hidden_view, with the id of the view inside the window.
std::unique_ptr<shell::PageWindow> ExtensionHost::make_page_window(const Extension& x, const std::string& title) {
    shell::UserScript api;
    api.source = x.page_prelude;
    auto window = std::make_unique<shell::PageWindow>(app_, title, std::vector<shell::UserScript>{api}, incognito_);
    note_view(window->view_id(), x.id);
    grant_page_powers(window->view_id(), x.manifest);
    return window;
}

// The background is also in page_views_, since make_hidden_view noted it, so the loop skips the
// view already at the front. With background 7 and noted views 3, 7 and 9 the result is 7, 3, 9.
std::vector<std::uint64_t> ExtensionHost::page_views(const std::string& id) const {
    std::vector<std::uint64_t> out;
    // The background page first: it is the one that answers as a rule.
    if (const Extension* x = find(id); x && x->background) out.push_back(x->background->id());
    for (const auto& [view, owner] : page_views_)
        if (owner == id && (out.empty() || out.front() != view)) out.push_back(view);
    return out;
}

// An unknown id also runs fn at once, so fn cannot take it for granted that the extension exists.
void ExtensionHost::when_background_ready(const std::string& id, std::function<void()> fn) {
    auto found = extensions_.find(id);
    if (found == extensions_.end() || found->second->background_ready) return fn();
    found->second->waiting.push_back(std::move(fn));
}

// The insert reports whether the pair was new, so asking also records it: a second call with the
// same pair gives false.
bool ExtensionHost::first_report(const std::string& id, const std::string& name) {
    return reported_.insert({id, name}).second;
}

ActionState* ExtensionHost::action(const std::string& id) {
    auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : &found->second;
}

void ExtensionHost::action_changed() {
    if (auto watcher = app_.state<ActionWatcher>(); watcher && watcher->changed) watcher->changed();
}

// Registers the window's view, forgets views found closed, tells the pages, and then starts
// watching loads. A view that is already a tab goes through the first steps again but is not
// watched a second time.
void ExtensionHost::add_tab(shell::Window& window, MayLoad may_load) {
    std::uint64_t view = shell::extension_view_id(window);
    // Has to come before the registration: view_facts finds the window through this label, and
    // without it the new view would not be reported alive.
    tab_windows_[view] = window.label();
    ViewLookup facts = view_facts();
    Registration r = tabs_.register_tab(view, facts);
    net_rules_.add_window(window);
    // Erasing the watch entry also silences late load signals of a closed view, as tab_load
    // returns when it finds none.
    for (ViewId closed : r.closed) {
        tab_windows_.erase(closed);
        watched_.erase(closed);
    }
    std::vector<TabInfo> live = tabs_.live_tabs(facts);
    auto tab = std::find_if(live.begin(), live.end(), [&](const TabInfo& t) { return t.id == r.tab_id; });
    if (tab == live.end()) return;
    bool focused = std::any_of(live.begin(), live.end(), [&](const TabInfo& t) { return facts(t.view).in_key_window; });
    tell_pages(registration_events(r, *tab, window_json(live, focused, false)));
    if (!r.added) return;
    // The tab's present state counts as already heard, because the registration events have just
    // gone out; later updates are measured from here.
    watched_[view] = {std::move(may_load), tab_state(*tab), false};
    // A window's signals may come after the host has gone: look it up each time.
    shell::watch_loads(window, [&app = app_, view](const shell::LoadNews& news) {
        if (ExtensionHost* host = of(app)) host->tab_load(view, news);
    });
}

// Turns one load signal into events: the change of the tab's state since the pages last heard of
// it, then the navigation steps. Signals of views that are not watched or have no tab are dropped.
void ExtensionHost::tab_load(ViewId view, const shell::LoadNews& news) {
    auto watched = watched_.find(view);
    if (watched == watched_.end()) return;
    auto tab = tabs_.tab_of_view(view, view_facts());
    if (!tab) return;
    Watched& w = watched->second;
    // The step itself says whether the page loads, whatever the view's
    // flag says at the moment of its signal.
    if (news.step == shell::LoadStep::Started || news.step == shell::LoadStep::Committed) tab->loading = true;
    if (news.step == shell::LoadStep::Finished) tab->loading = false;
    // The engine ends a failed load at once: that end completes nothing.
    NavigationStep step{news.step, tab->id, news.url, news.error, now_ms(), false};
    // Takes the mark of an earlier failure and clears it. For Started, Failed, Finished the last
    // step carries failed as true; the Finished of the next good load carries false.
    if (news.step == shell::LoadStep::Finished) step.failed = std::exchange(w.failed, false);
    if (news.step == shell::LoadStep::Failed) w.failed = true;
    std::vector<json> events;
    // The tab's own news first, as browsers send a load's status before its
    // navigation's.
    if (auto updated = update_event(w.heard, *tab)) events.push_back(std::move(*updated));
    // Stored after update_event has compared the old state with the new one; the other way round
    // no change would show.
    w.heard = tab_state(*tab);
    for (json& e : navigation_events(step)) events.push_back(std::move(e));
    tell_pages(events);
}

// Goes to all loaded extensions, and keeps the order of the events within each.
void ExtensionHost::tell_pages(const std::vector<json>& events) {
    for (const auto& [id, x] : extensions_)
        for (const json& event : events) broadcast_event(*this, id, event, false);
}

// The label alone is not enough: the window under it may by now hold another view, so the view's
// id is compared as well.
shell::Window* ExtensionHost::tab_window(ViewId view) const {
    auto label = tab_windows_.find(view);
    shell::Window* window = label == tab_windows_.end() ? nullptr : app_.window(label->second);
    return window && shell::extension_view_id(*window) == view ? window : nullptr;
}

// Refuses when the view is not watched, its window is gone or no rule was given. Otherwise the
// window's own rule decides, with an empty string standing for a shown address that is not known.
bool ExtensionHost::may_load(ViewId view, const std::string& url) const {
    auto watched = watched_.find(view);
    shell::Window* window = tab_window(view);
    if (watched == watched_.end() || !window || !watched->second.may_load) return false;
    return watched->second.may_load(url, window->url().value_or(""));
}

// Returns a function that reads the window anew on each call, so its answers follow the present
// state. It holds this host's address and must not outlive it.
ViewLookup ExtensionHost::view_facts() const {
    return [this](ViewId view) {
        ViewFacts facts;
        shell::Window* window = tab_window(view);
        // A view without a window gets the default facts, with nothing filled in.
        if (!window) return facts;
        facts.alive = true;
        facts.in_key_window = window->has_focus();
        facts.url = window->url().value_or("");
        facts.title = window->page_title();
        facts.loading = window->is_loading();
        shell::Size size = window->view_size();
        // The casts cut off fractions: a width of 1279.5 is reported as 1279.
        facts.width = static_cast<int>(size.width);
        facts.height = static_cast<int>(size.height);
        return facts;
    };
}

}  // namespace vyre::extensions
