/*
 * Runs the accessibility probe as a child process for each read and turns its standard output into
 * text, boxes or menu items. A failed probe stays nullopt for window text but becomes an empty
 * list for the other two.
 */
#include "support/accessibility.h"

#include <glib.h>

#include <sstream>

namespace vyre::test {
namespace {

// The probe's output; none when it found no such window or did not end well.
std::optional<std::string> probe(std::vector<std::string> args) {
    args.insert(args.begin(), VYRE_ACCESSIBILITY_PROBE);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must not change until the spawn returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    gchar* out = nullptr;
    gint status = 0;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &out, nullptr,
                      &status, nullptr))
        return std::nullopt;
    std::string text = out ? out : "";
    g_free(out);
    // Output of a probe that exits with an error is dropped, even if it wrote some.
    if (!g_spawn_check_wait_status(status, nullptr)) return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::string> Accessibility::window_text(pid_t pid, const std::string& title) {
    return probe({"text", std::to_string(pid), title});
}

std::vector<Accessibility::Box> Accessibility::boxes_of(pid_t pid, const std::string& title,
                                                       const std::string& label) {
    std::vector<Box> found;
    std::istringstream in(probe({"boxes", std::to_string(pid), title, label}).value_or(""));
    // Stops at the first group without four whole numbers.
    for (Box b; in >> b.x >> b.y >> b.width >> b.height;) found.push_back(b);
    return found;
}

std::vector<Accessibility::MenuItem> Accessibility::menu_items(pid_t pid, const std::string& title) {
    std::vector<MenuItem> items;
    std::istringstream in(probe({"menu", std::to_string(pid), title}).value_or(""));
    // "1 0 Open" gives the label "Open", sensitive but not visible; lines under four characters
    // are skipped.
    for (std::string line; std::getline(in, line);)
        if (line.size() >= 4) items.push_back({line.substr(4), line[0] == '1', line[2] == '1'});
    return items;
}

}  // namespace vyre::test
