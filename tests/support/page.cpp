/*
 * Builds the HTML that test pages are made of, and the server routes that their scripts talk to.
 * The scripts report by POST and poll gates by GET, so a test steers a page and learns what it saw
 * through the HTTP server alone. A gate's state is shared between the test thread, which opens it,
 * and the server thread, which answers for it.
 */
#include "support/page.h"

#include <mutex>
#include <set>

#include "support/http_server.h"

namespace vyre::test {

// toastShown() polls up to 200 times at 50 ms, about 10 seconds, and then resolves with whatever
// toasts there are; it doesn't reject, so the caller must check the list. gate() has no such
// limit.
const char* const kPageScript = R"(<script>
  window.report = (name, value = {}) => fetch('/report?name=' + name, {method: 'POST', body: JSON.stringify(value)});
  window.outcome = (promise) => promise.then((v) => ({ok: true, value: v}), (e) => ({ok: false, error: String(e)}));
  window.pause = (ms) => new Promise((r) => setTimeout(r, ms));
  // The window is shown once its page has loaded; until then it has no width.
  window.shown = async () => { while (innerWidth === 0) await pause(50); };
  window.onClick = (fn) => document.addEventListener('click', fn, {once: true});
  window.gate = async (name) => { while ((await (await fetch('/gate/' + name)).text()) !== 'open') await pause(100); };
  // Whether an element's resource loads; how many frames a framed page holds
  // (a count that crosses origins: 0 for a "not found").
  window.probe = (tag, src) => new Promise((done) => {
    const el = document.createElement(tag);
    el.onload = () => done('loaded');
    el.onerror = () => done('error');
    el.src = src;
    document.body.append(el);
  });
  window.framed = (src) => new Promise((done) => {
    const f = document.createElement('iframe');
    f.onload = () => done(f.contentWindow.length);
    f.src = src;
    document.body.append(f);
  });
  window.toasts = () => [...document.querySelectorAll('.vyre-toast')].map((t) => t.textContent);
  window.toastShown = async (text) => {
    for (let i = 0; i < 200 && !toasts().includes(text); ++i) await pause(50);
    return toasts();
  };
</script>)";

// Observes the root element, which exists even while the head is still being parsed. It looks at
// the added nodes themselves, not at their descendants. settled() gives up after about 10 seconds
// and resolves with all that was seen, not just the texts that match.
const char* const kToastLog = R"(<script>
  window.seen = [];
  new MutationObserver((changes) => {
    for (const c of changes)
      for (const n of c.addedNodes) if (n.classList && n.classList.contains('vyre-toast')) seen.push(n.textContent);
  }).observe(document.documentElement, {childList: true, subtree: true});
  window.settled = async (count, text) => {
    const matching = () => seen.filter((t) => text === undefined || t === text).length;
    for (let i = 0; i < 200 && matching() < count; ++i) await new Promise((r) => setTimeout(r, 50));
    return seen;
  };
</script>)";

// The common script comes before `head`, so scripts there can already call its helpers. The
// strings are inserted as they are, without escaping.
std::string test_page(const std::string& body, const std::string& title, const std::string& head) {
    std::string page = "<!doctype html><html><head>";
    if (!title.empty()) page += "<title>" + title + "</title>";
    return page + kPageScript + head + "</head><body>" + body + "</body></html>";
}

void accept_reports(HttpServer& server) {
    // The route just answers; the report is kept because the server logs each request it has
    // served.
    server.route("/report", [](const Request&) { return Response{204, "text/plain", ""}; });
}

// Shared with the routes, which the server may call after the test is done.
struct Gates::State {
    std::mutex lock;
    std::set<std::string> open;
};

Gates::Gates(HttpServer& server, std::initializer_list<const char*> names) : state_(std::make_shared<State>()) {
    for (const char* name : names)
        server.route(std::string("/gate/") + name, [state = state_, name = std::string(name)](const Request&) {
            // Runs on the server thread, while open() runs on the test's. The lambda owns the
            // shared state and a copy of the name, so it needs neither the Gates object nor the
            // caller's strings.
            std::lock_guard hold(state->lock);
            return Response{200, "text/plain", state->open.count(name) ? "open" : "shut"};
        });
}

// A gate stays open once opened. A page waiting on it notices at its next poll, which follows 100
// ms after the last answer.
void Gates::open(const std::string& name) {
    std::lock_guard hold(state_->lock);
    state_->open.insert(name);
}

}  // namespace vyre::test
