// An extension's message catalogue, whatever it holds: reading it, asking
// it for messages with substitutions and filling a manifest's "__MSG_…__"
// texts from it never crash, and valid UTF-8 in gives valid UTF-8 out.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/extensions/extension_locales.h"
#include "fuzz_check.h"

using namespace vyre::extensions;
namespace fs = std::filesystem;

namespace {

// Made on the first call and kept for the whole process; every input then rewrites the same
// messages.json. mkdtemp fills in the X's in place, which is why the template is a writable
// string.
const fs::path& folder() {
    static const fs::path dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "fuzz-locales-XXXXXX").string();
        fs::path root = mkdtemp(tmpl.data());
        fs::create_directories(root / "_locales" / "en");
        return root;
    }();
    return dir;
}

// Decodes each character by hand, so the checks below do not lean on the code they test.
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // `n` is how many continuation bytes the lead byte asks for; 99 marks a byte that cannot
        // lead, such as a stray 0x80.
        std::size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 99;
        // The last byte needed sits at i + n, so a lone 0xC3 at the end (0 + 1 >= 1) is refused
        // before it is read past.
        if (n == 99 || i + n >= s.size()) return false;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for n of 1, 2 or 3. For C3
        // A9, 0xC3 gives 3, and (3 << 6) | 0x29 is 0xE9, "é".
        unsigned cp = n == 0 ? c : c & (0x3F >> n);
        for (std::size_t k = 1; k <= n; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr unsigned min[] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms (C0 80 decodes to 0, below 0x80), values past Unicode's end, and
        // surrogates.
        if (cp < min[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto text = fuzz_text(data, size);
    fs::path file = folder() / "_locales" / "en" / "messages.json";
    {
        // The inner block closes the stream, so the bytes are on disk before the catalogue is
        // read.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    bool utf8 = valid_utf8(text);
    auto catalogue = read_catalogue(file);
    Locales locales = load_locales(folder(), std::string("en"), "en_GB");
    std::vector<std::string> names = {"@@extension_id", "@@ui_locale", "missing", "name"};
    if (catalogue) {
        // Four names from the catalogue at most, which bounds the work to eight names times three
        // substitution lists.
        int taken = 0;
        for (const auto& [name, message] : *catalogue) {
            if (taken++ == 4) break;
            names.push_back(name);
        }
    }
    // The last list holds values that look like placeholders themselves, an empty one, and a tenth
    // entry, past what a single digit can number.
    const std::vector<std::vector<std::string>> substitutions = {{}, {"one"}, {"$1", "$$", "é", "", "5", "6", "7", "8", "9", "10"}};
    for (const auto& name : names)
        for (const auto& subs : substitutions) {
            std::string message = get_message(locales, "some-extension", name, subs);
            if (utf8) FUZZ_CHECK(valid_utf8(message));
        }
    // The same input now plays the manifest, filled from the catalogue it was itself read as.
    std::string filled = substitute_messages(text, locales, "some-extension");
    if (utf8) FUZZ_CHECK(valid_utf8(filled));
    return 0;
}
