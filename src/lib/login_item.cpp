#include "lib/login_item.h"

#include <cstdlib>
#include <system_error>

#include "base/desktop_entry.h"
#include "base/log.h"
#include "shell/files.h"

namespace vyre {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOwnMark = "X-Vyre-Login-Item=true";

bool is_ours(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (std::string_view(text).substr(at, end - at) == kOwnMark) return true;
        at = end + 1;
    }
    return false;
}

}  // namespace

std::optional<fs::path> autostart_dir(const char* xdg_config_home, const char* home) {
    if (xdg_config_home && fs::path(xdg_config_home).is_absolute()) return fs::path(xdg_config_home) / "autostart";
    if (home && *home) return fs::path(home) / ".config" / "autostart";
    return std::nullopt;
}

Result<std::string> login_item_entry(const std::string& product_name, const std::string& executable) {
    auto name = desktop_entry_string(product_name);
    if (!name) return fail("the product name cannot be written in a desktop entry: " + name.error());
    auto exec = desktop_entry_exec(executable);
    if (!exec) return fail("the program's path cannot be written in a desktop entry: " + exec.error());
    std::string mark(kOwnMark);
    return desktop_entry_text({{"Type", "Application"},
                               {"Name", *name},
                               {"Exec", *exec},
                               {mark.substr(0, mark.find('=')), mark.substr(mark.find('=') + 1)}});
}

Result<LoginItemChange> sync_login_item(const LoginItemRequest& r) {
    if (r.identifier.empty() || r.identifier.find('/') != std::string::npos || r.identifier.front() == '.')
        return fail("\"" + r.identifier + "\" cannot name a file");
    const fs::path file = r.autostart_dir / (r.identifier + ".desktop");
    auto existing = shell::read_text_file(file);
    if (!existing) return fail(existing.error());

    if (!r.enabled) {
        if (!*existing) return LoginItemChange::NoneThere;
        if (!is_ours(**existing)) return LoginItemChange::NotOurs;
        std::error_code ec;
        if (!fs::remove(file, ec) && ec) return fail("Can't remove " + file.string() + ": " + ec.message());
        return LoginItemChange::Removed;
    }

    auto entry = login_item_entry(r.product_name.empty() ? r.identifier : r.product_name, r.executable);
    if (!entry) return fail(entry.error());
    if (*existing && **existing == *entry) return LoginItemChange::Unchanged;
    if (auto made = shell::ensure_dir(r.autostart_dir); !made) return fail(made.error());
    if (auto written = shell::write_file_atomic(file, *entry, 0644); !written) return fail(written.error());
    return LoginItemChange::Written;
}

void update_login_item(bool enabled, const std::string& identifier, const std::string& product_name) {
    std::error_code ec;
    fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return log("Failed to resolve the executable for its login item: " + ec.message());
    auto dir = autostart_dir(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (!dir) return;
    auto done = sync_login_item({enabled, identifier, product_name, executable.string(), *dir});
    if (!done) log("Failed to update the login item: " + done.error());
}

}  // namespace vyre
