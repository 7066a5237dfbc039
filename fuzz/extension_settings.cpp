// The extension settings lists and the shipped snapshot, whatever the files
// hold, and the settings page's replies: no identifier read holds a line
// break, and an identifier noted is found when the list is read back.
// Input: the list file, a NUL, then the identifier to note (also the reply's).
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/extensions/extension_settings.h"
#include "fuzz_check.h"

using namespace vyre::extensions;
namespace fs = std::filesystem;

namespace {

const fs::path& root() {
    static const fs::path dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "fuzz-settings-XXXXXX").string();
        fs::path made = mkdtemp(tmpl.data());
        fs::create_directories(made / "settings");
        fs::create_directories(made / "extension");
        return made;
    }();
    return dir;
}

void put(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool listed(const SettingsFiles& files, const char* list, std::string_view value) {
    for (const auto& line : files.read_list("ext", list)) {
        FUZZ_CHECK(!has_line_break(line));
        if (line == value) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto text = fuzz_text(data, size);
    std::size_t nul = text.find('\0');
    std::string_view list = text.substr(0, nul);
    std::string_view value = nul == std::string_view::npos ? std::string_view() : text.substr(nul + 1);

    SettingsFiles files(root() / "settings");
    put(root() / "settings" / "ext.ids", list);
    put(root() / "settings" / "ext.applied", list);
    (void)listed(files, kIdsList, "");

    put(root() / "extension" / kShippedSettings, text);
    if (auto id = read_shipped_settings_id(root() / "extension")) FUZZ_CHECK(!id->empty() && !has_line_break(*id));

    bool noted = files.note("ext", kIdsList, value, kIdsLimit);
    if (!value.empty() && !has_line_break(value)) FUZZ_CHECK(noted && listed(files, kIdsList, value));
    if (has_line_break(value)) FUZZ_CHECK(!listed(files, kIdsList, value));

    // The page's reply after applying a snapshot notes what it reports.
    SettingsExchange exchange{"ext", "", false, ExchangeState::applying};
    std::string reply = "written 1 " + std::string(value);
    ReplyAction action = classify_settings_reply(&exchange, reply, files);
    FUZZ_CHECK(action == ReplyAction::restart && exchange.state == ExchangeState::done);
    (void)classify_settings_reply(&exchange, text, files);
    SettingsExchange watching{"ext", "", false, ExchangeState::watching};
    (void)classify_settings_reply(&watching, text, files);
    keep_settings_snapshot(watching, text, files);
    (void)listed(files, kAppliedList, "");
    (void)listed(files, kIdsList, "");
    return 0;
}
