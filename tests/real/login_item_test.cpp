// The program as installed takes the shell configuration's identity: it keeps
// its login item in line with the configuration at every start, and names its
// data folder after its identifier.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/program.h"
#include "support/session.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kIdentifier = "com.vyre.c5d2e19";

TEST(LoginItem, TheProgramWritesItsEntryAtStartAndRemovesItWhenNotWanted) {
    Session session;
    X11 x;
    const fs::path entry = session.home() / "config" / "autostart" / (std::string(kIdentifier) + ".desktop");
    const fs::path program = test_program("login_item_on");
    {
        Program app(program);
        ASSERT_TRUE(wait_until([&] { return fs::exists(entry); }, 20s)) << app.standard_error();
        ASSERT_TRUE(wait_until([&] { return x.only_app_window(app.pid()).has_value(); }, 20s)) << app.standard_error();
        std::ifstream in(entry);
        std::string text{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(text.find("Exec=\"" + program.string() + "\""), std::string::npos) << text;
        EXPECT_TRUE(fs::is_directory(session.data_dir() / kIdentifier)) << "the data folder takes the identifier";
    }
    // Someone else's entry of another name stays; the program's own goes.
    const fs::path other = entry.parent_path() / "other.desktop";
    std::ofstream(other) << "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n";
    Program app(test_program("login_item_off"));
    EXPECT_TRUE(wait_until([&] { return !fs::exists(entry); }, 20s)) << app.standard_error();
    EXPECT_TRUE(fs::exists(other));
}

}  // namespace
}  // namespace vyre::test
