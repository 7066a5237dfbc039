#include "shell/web_process.h"

#include <gmodule.h>

#include "shell/page_channel.h"

// Set by the build: where the module lies relative to the program's folder.
#ifndef VYRE_WEB_EXTENSION_DIR
#error "VYRE_WEB_EXTENSION_DIR is not set"
#endif

namespace vyre::shell {
namespace fs = std::filesystem;

Result<fs::path> find_page_extension() {
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return fail("the program's own path is unknown: " + error.message());
    // Alone in its folder: the engine loads every module it finds there.
    fs::path dir = (program.parent_path() / VYRE_WEB_EXTENSION_DIR).lexically_normal();
    fs::path module = dir / VYRE_WEB_EXTENSION_MODULE;
    if (!fs::is_regular_file(module, error)) return fail("the page extension " + module.string() + " is missing");
    // Loaded here once, lazily and privately, to learn that the web process can.
    GModule* loaded = g_module_open(module.c_str(), GModuleFlags(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
    if (!loaded) return fail("the page extension cannot be loaded: " + std::string(g_module_error()));
    gpointer entry = nullptr;
    bool found = g_module_symbol(loaded, "webkit_web_extension_initialize_with_user_data", &entry);
    g_module_close(loaded);
    if (!found) return fail("the page extension " + module.string() + " has no entry point");
    return dir;
}

void PageIdentities::name(std::uint64_t page, std::string label, std::string page_config) {
    pages_[page] = Entry{std::move(label), std::move(page_config)};
}

void PageIdentities::forget(const std::string& label) {
    std::erase_if(pages_, [&](const auto& p) { return p.second.label == label; });
}

GVariant* PageIdentities::startup(const std::string& unnamed_page_config, const std::string& frame_rules) const {
    GVariantBuilder pages;
    g_variant_builder_init(&pages, G_VARIANT_TYPE("a(tss)"));
    for (const auto& [id, e] : pages_)
        g_variant_builder_add(&pages, "(tss)", guint64(id), e.label.c_str(), e.page_config.c_str());
    return g_variant_new(channel::kStartupType, unnamed_page_config.c_str(), frame_rules.c_str(), &pages);
}

void PageIdentities::tell(WebKitWebView* through, std::uint64_t page) const {
    auto it = pages_.find(page);
    if (it == pages_.end()) return;
    GVariant* params =
        g_variant_new(channel::kIdentityType, guint64(page), it->second.label.c_str(), it->second.page_config.c_str());
    webkit_web_view_send_message_to_page(through, webkit_user_message_new(channel::kIdentity, params), nullptr,
                                         nullptr, nullptr);
}

}  // namespace vyre::shell
