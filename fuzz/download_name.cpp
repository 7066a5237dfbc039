// The file-name cleaner and the names that follow a taken one: a cleaned
// name is never empty, never starts with a dot and never holds "/".
#include <filesystem>
#include <string>

#include "download_name_rules.h"
#include "util/download_names.h"

using namespace vyre;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto raw = fuzz_text(data, size);
    if (auto cleaned = download::clean_download_filename(raw)) {
        check_file_name(*cleaned);
        auto next = download::next_candidate_name(std::filesystem::path("/downloads") / *cleaned, 255);
        if (next) {
            FUZZ_CHECK(next->parent_path() == "/downloads");
            std::string following = next->filename().string();
            FUZZ_CHECK(following.size() <= 255 && following != *cleaned);
            check_file_name(following);
        }
    }
    std::string sanitized = download::sanitize_download_filename(raw);
    FUZZ_CHECK(!sanitized.empty() && sanitized.front() != '.' && sanitized.find('/') == std::string::npos);
    return 0;
}
