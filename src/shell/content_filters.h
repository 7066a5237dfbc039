// Content-blocker rule lists on the app's web views: WebKit compiles each
// and keeps it on disk by an identifier of its text, so an unchanged list
// is loaded, not compiled again.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vyre::shell {

class Window;

class ContentFilters {
public:
    // None: a temporary folder, removed with this.
    explicit ContentFilters(std::optional<std::filesystem::path> folder);
    ~ContentFilters();
    ContentFilters(const ContentFilters&) = delete;
    ContentFilters& operator=(const ContentFilters&) = delete;

    // An error text, none when the list is on every web view.
    using Done = std::function<void(std::optional<std::string> error)>;
    // Puts `source` (WebKit's content-blocker JSON) as the list `name` on
    // every web view given, in place of the one before; empty takes it
    // away. The latest call for a name wins. Main thread.
    void set(const std::string& name, const std::string& source, Done done);
    // The window's web view gets every list, now and later.
    void add_window(Window& window);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace vyre::shell
