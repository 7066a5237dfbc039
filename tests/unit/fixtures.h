// Values several unit tests start from.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/config/config.h"
#include "base/url.h"

namespace vyre::fixtures {

// An address the test means to be valid: a failure when it does not parse.
inline Url url(const char* text) {
    auto u = Url::parse(text);
    EXPECT_TRUE(u.has_value()) << text;
    return u.value_or(*Url::parse("http://invalid.test/"));
}

// One "web" window opening `url`.
inline config::VyreConfig web_config(const std::string& url) {
    config::VyreConfig c;
    c.windows.emplace_back();
    c.windows[0].url = url;
    c.windows[0].url_type = "web";
    return c;
}

// A fresh folder of the test's own, `dir_`, removed after the test (given
// back its write right first, for tests that take it away).
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = (std::filesystem::temp_directory_path() / "vyre-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override {
        ::chmod(dir_.c_str(), 0700);
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
};

inline std::string text_of(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Permission bits, of a link itself rather than its target.
inline unsigned mode_of(const std::filesystem::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace vyre::fixtures
