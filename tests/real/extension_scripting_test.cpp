// Extensions' code and styles in a tab: tabs.executeScript/insertCSS/removeCSS
// and scripting's calls, bounded by the extension's host permissions.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "support/extension_test.h"

namespace vyre::test {
namespace {

using nlohmann::json;

namespace fs = std::filesystem;

// Each test installs fixture extensions under chosen folder names, serves a small page, starts the
// program and checks the JSON the extension reports, where every call's outcome sits under its own
// key as either a value or an error. The three tests cover the tabs calls, the scripting calls and
// the permissions both depend on.
class ExtensionScripting : public ExtensionTest {
protected:
    // A fixture with the helpers its background page shares with the others.
    fs::path install_with_helpers(const std::string& fixture, const std::string& as) {
        const fs::path source = fs::path(VYRE_TEST_SOURCE_DIR) / "extensions";
        fs::path folder = install_from(source / fixture, as);
        // Copied second, because the folder exists only once the fixture is installed. copy_file
        // throws when the target exists, so a fixture must not carry its own scripting-helpers.js.
        fs::copy_file(source / "scripting-helpers.js", folder / "scripting-helpers.js");
        return folder;
    }
};

// listFont is defined by the page's own script, so it is a global of the page and not of an
// extension's world.
constexpr const char* kPage = R"(<title>Inkwell</title><p id="word">inkwell</p><ul><li>a</li><li>b</li></ul>
  <script>window.listFont = () => getComputedStyle(document.querySelector('li')).fontSize;</script>)";

TEST_F(ExtensionScripting, TabsCallsRunAndStyleInTheExtensionsWorld) {
    install_with_helpers("ink", "ink");
    // Beside the extension's folder, which a file path may not leave.
    std::ofstream(extensions() / "ink-outside.js") << "'outside'";
    site.page("/", test_page(kPage));
    // The same markup as "/", so the colour reported for "next" compares like with like.
    site.page("/next", test_page(kPage));
    Program app(test_program("site"));
    json r = report("ink", app);
    EXPECT_EQ(r["code"], json({{"value", {"inkwell"}}}));
    // The brace depth matters: this is an array holding one object, [{"word": "inkwell", "id":
    // "ink"}], while the message below is a bare object.
    EXPECT_EQ(r["file"], json({{"value", {{{"word", "inkwell"}, {"id", "ink"}}}}}));
    // The file's script gave the extension's world its API, so it hears the background.
    EXPECT_EQ(r["message"], json({{"value", {{"echo", "ping"}, {"title", "Inkwell"}}}}));
    EXPECT_EQ(r["callback"], json({{"value", {42}}}));
    EXPECT_EQ(r["promise"], json({{"value", {"Inkwell"}}}));
    EXPECT_EQ(r["thrown"], json({{"error", "ink spilled"}}));
    EXPECT_EQ(r["noTab"], json({{"error", "No tab with id: 9999"}}));
    // Asserted first, since get<std::string>() throws on the null that a missing key yields.
    ASSERT_TRUE(r["outside"].contains("error")) << r.dump();
    EXPECT_NE(r["outside"]["error"].get<std::string>().find("../ink-outside.js"), std::string::npos) << r.dump();
    EXPECT_EQ(r["before"], json({{"value", {"rgb(0, 0, 0)"}}})) << r.dump();
    EXPECT_EQ(r["insert"], json({{"value", nullptr}})) << r.dump();
    EXPECT_EQ(r["inserted"], json({{"value", {"rgb(0, 128, 0)"}}})) << r.dump();
    EXPECT_EQ(r["remove"], json({{"value", nullptr}})) << r.dump();
    // "before" is pinned to black above, so this and the next line demand black too.
    EXPECT_EQ(r["removed"], r["before"]) << r.dump();
    EXPECT_EQ(r["next"], r["before"]) << r.dump();
}

TEST_F(ExtensionScripting, ScriptingRunsFunctionsAndFilesAndStylesTheTarget) {
    install_with_helpers("quill", "quill");
    site.page("/", test_page(kPage));
    Program app(test_program("site"));
    json r = report("quill", app);
    // Wraps one value as the top frame's only result: results("30px") is {"value": [{"frameId": 0,
    // "result": "30px"}]}.
    auto results = [](json value) { return json({{"value", {{{"frameId", 0}, {"result", value}}}}}); };
    EXPECT_EQ(r["func"], results("inkwell!")) << r.dump();
    EXPECT_EQ(r["files"], results("2:string:true")) << r.dump();
    // Each world sees its own globals only.
    EXPECT_EQ(r["isolated"], results("undefined")) << r.dump();
    EXPECT_EQ(r["main"], results("undefined")) << r.dump();
    ASSERT_TRUE(r["frame"].contains("error")) << r.dump();
    EXPECT_NE(r["frame"]["error"].get<std::string>().find("No frame with id 7"), std::string::npos) << r.dump();
    EXPECT_EQ(r["inserted"], results("30px")) << r.dump();
    // The unstyled size is not pinned to a number; it only has to differ from 30px, or the
    // insertion would prove nothing.
    EXPECT_NE(r["before"], r["inserted"]) << r.dump();
    EXPECT_EQ(r["removed"], r["before"]) << r.dump();
}

TEST_F(ExtensionScripting, ActiveTabReachesTheActiveTabAndNoHostPermissionReachesNone) {
    install_with_helpers("stamp", "stamp");
    // The same, with a host permission elsewhere and no activeTab.
    std::ofstream(install_with_helpers("stamp", "blot") / "manifest.json")
        << R"({"manifest_version": 2, "name": "Blot", "version": "1",
               "permissions": ["storage", "https://elsewhere.example/*"],
               "background": {"scripts": ["scripting-helpers.js", "background.js"]}})";
    site.page("/", test_page(kPage));
    // Both manifests are complete by now: the temporary stream above closes at the end of its
    // statement, having replaced the copied manifest.
    Program app(test_program("site"));
    EXPECT_EQ(report("stamp", app), json({{"script", {{"value", {"/"}}}}, {"style", {{"value", nullptr}}}}));
    const json refused = {{"error", "Missing host permission for the tab"}};
    // Blot runs the same scripts as stamp, so only the manifest can account for both calls being
    // refused.
    EXPECT_EQ(report("blot", app), json({{"script", refused}, {"style", refused}}));
}

}  // namespace
}  // namespace vyre::test
