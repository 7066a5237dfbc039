// A test with extensions installed where the program looks for them: the
// project's own fixtures (tests/extensions) or folders from elsewhere.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "support/program.h"
#include "support/site_test.h"

namespace vyre::test {

class ExtensionTest : public SiteTest {
protected:
    std::filesystem::path extensions() const { return session.app_data_dir() / "extensions"; }

    // A fixture of tests/extensions, installed under its own name.
    std::filesystem::path install(const std::string& name) {
        return install_from(std::filesystem::path(VYRE_TEST_SOURCE_DIR) / "extensions" / name, name);
    }

    // Any extension folder (such as one a Debian package unpacked), as `as`.
    std::filesystem::path install_from(const std::filesystem::path& folder, const std::string& as) {
        std::filesystem::create_directories(extensions());
        std::filesystem::copy(folder, extensions() / as, std::filesystem::copy_options::recursive);
        return extensions() / as;
    }

    // The nth report `name` of the site's pages or the extensions' own.
    nlohmann::json report(const std::string& name, Program& app, size_t nth = 1) {
        using namespace std::chrono_literals;
        auto found = site.wait_for_report(name, 20s, nth);
        if (!found) ADD_FAILURE() << "no report " << name << "\n" << app.standard_error();
        return found.value_or(nlohmann::json());
    }
};

}  // namespace vyre::test
