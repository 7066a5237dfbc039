// An extension's manifest.json, whatever it holds: the record the menu shows
// has a name and a relative page, the full manifest loads or says why not,
// its content-script patterns convert, and any folder name gives an address
// host the engine accepts.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/extensions/content_scripts.h"
#include "app/extensions/extension_manifest.h"
#include "fuzz_check.h"

using namespace vyre::extensions;
namespace fs = std::filesystem;

namespace {

// The extension sits in a subfolder with a fixed name because the record's id is checked against
// "some-extension"; the temporary folder's own name differs from process to process.
const fs::path& folder() {
    static const fs::path dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "fuzz-manifest-XXXXXX").string();
        fs::path root = mkdtemp(tmpl.data());
        fs::path ext = root / "some-extension";
        fs::create_directory(ext);
        return ext;
    }();
    return dir;
}

// Accepts 1 to 63 characters, the longest a DNS label may be, from lowercase letters, digits and
// hyphens.
bool host_ok(const std::string& host) {
    if (host.empty() || host.size() > 63) return false;
    for (char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

// An absent or empty page passes; only a leading slash breaks the rule.
void check_relative(const std::optional<std::string>& page) { FUZZ_CHECK(!page || page->empty() || (*page)[0] != '/'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto text = fuzz_text(data, size);
    {
        // Closed at the end of this block, so both readers below see the complete file.
        std::ofstream out(folder() / "manifest.json", std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // Refusing the manifest is a valid outcome here and gives no reason to check, unlike the full
    // load below, whose error must not be empty.
    if (auto record = read_extension_manifest(folder())) {
        FUZZ_CHECK(!record->name.empty());
        FUZZ_CHECK(record->id == "some-extension");
        check_relative(record->page);
    }
    if (auto manifest = load_extension_manifest(folder(), "de_AT")) {
        check_relative(manifest->popup_page);
        check_relative(manifest->options_page);
        for (const auto& script : manifest->content_scripts) {
            // The empty test comes first so that file[0] is only read when there is a character.
            for (const auto& file : script.js) FUZZ_CHECK(file.empty() || file[0] != '/');
            for (const auto& file : script.css) FUZZ_CHECK(file.empty() || file[0] != '/');
            (void)engine_patterns(script.matches);
            (void)engine_patterns(script.exclude_matches);
        }
    } else {
        FUZZ_CHECK(!manifest.error().empty());
    }
    // Here the raw input stands for a folder name, with no tie to the manifest just written.
    std::string host = extension_url_host(text);
    FUZZ_CHECK(host_ok(host));
    // A text that is a valid host may come back as it is. One that is not, such as "My Ext", must
    // have been changed to pass host_ok, and so lands here, where the host has to be "x" followed
    // by lowercase hex digits. host[0] exists because host_ok refuses an empty host.
    if (host != text) {
        FUZZ_CHECK(host[0] == 'x');
        for (char c : host.substr(1)) FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    }
    return 0;
}
