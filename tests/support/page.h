// The pages the real tests serve: one script that every page carries, so
// that its scripts can say what they saw.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

namespace vyre::test {

class HttpServer;

// A <script> element that gives the page:
//   report(name, value = {})  posts `value` as JSON to /report?name=<name>
//   outcome(promise)          {ok: true, value} or {ok: false, error}
//   pause(ms), shown()        waits; shown() until the window has a width
//   onClick(fn)               fn on the next click (popups open only from one)
//   probe(tag, src)           'loaded' or 'error' for an element's resource
//   framed(src)               the frame count of a framed page (0: not found)
//   gate(name)                waits until /gate/<name> answers "open"
//   toasts(), toastShown(t)   the program's toasts' texts, waiting for one
extern const char* const kPageScript;

// A <script> element that records every toast the page shows in
// window.seen (toasts leave the page after a while); settled(count, text)
// waits until `count` have come, of that text when one is given.
extern const char* const kToastLog;

// A whole document: the title (none when empty), the script, `head`, `body`.
std::string test_page(const std::string& body, const std::string& title = "", const std::string& head = "");

// Answers /report with 204; the server keeps each report for wait_for_report.
void accept_reports(HttpServer& server);

// What a page's gate(name) waits for: /gate/<name> on `server` answers
// "shut" until the test opens it.
class Gates {
public:
    Gates(HttpServer& server, std::initializer_list<const char*> names);
    void open(const std::string& name);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace vyre::test
