#include "support/page.h"

#include "support/http_server.h"

namespace vyre::test {

const char* const kPageScript = R"(<script>
  window.report = (name, value = {}) => fetch('/report?name=' + name, {method: 'POST', body: JSON.stringify(value)});
  window.outcome = (promise) => promise.then((v) => ({ok: true, value: v}), (e) => ({ok: false, error: String(e)}));
  window.pause = (ms) => new Promise((r) => setTimeout(r, ms));
  // The window is shown once its page has loaded; until then it has no width.
  window.shown = async () => { while (innerWidth === 0) await pause(50); };
  window.onClick = (fn) => document.addEventListener('click', fn, {once: true});
  window.gate = async (name) => { while ((await (await fetch('/gate/' + name)).text()) !== 'open') await pause(100); };
  window.toasts = () => [...document.querySelectorAll('.vyre-toast')].map((t) => t.textContent);
  window.toastShown = async (text) => {
    for (let i = 0; i < 200 && !toasts().includes(text); ++i) await pause(50);
    return toasts();
  };
</script>)";

std::string test_page(const std::string& body, const std::string& title, const std::string& head) {
    std::string page = "<!doctype html><html><head>";
    if (!title.empty()) page += "<title>" + title + "</title>";
    return page + kPageScript + head + "</head><body>" + body + "</body></html>";
}

void accept_reports(HttpServer& server) {
    server.route("/report", [](const Request&) { return Response{204, "text/plain", ""}; });
}

}  // namespace vyre::test
