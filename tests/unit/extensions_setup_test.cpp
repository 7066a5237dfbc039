// Where start-up looks for extensions and what the menu lists of them.
#include <gtest/gtest.h>

#include "lib/extensions_setup.h"
#include "lib/menu_model.h"

namespace vyre {
namespace {

TEST(ExtensionsSetup, DirectoryIsTheBuildsChoiceElseTheDataFolders) {
    EXPECT_EQ(extensions_directory("/home/u/.local/share/Vyre", ""), "/home/u/.local/share/Vyre/extensions");
    EXPECT_EQ(extensions_directory("/home/u/.local/share/Vyre", "/opt/vyre/extensions"), "/opt/vyre/extensions");
}

TEST(ExtensionsSetup, MenuListsTheExtensionsWithAPageByDisplayName) {
    std::vector<extensions::ExtensionRecord> records{
        {"a-ext", "Alpha", std::nullopt}, {"b-ext", "Beta", "popup.html"}, {"c-ext", "c-ext", "o.html"}};
    MenuInputs inputs;
    inputs.extensions = extension_menu_entries(records);
    std::string menu = describe_menu(build_menu_model(inputs));
    EXPECT_EQ(menu.find("Alpha"), std::string::npos) << menu;
    auto beta = menu.find("Beta");
    ASSERT_NE(beta, std::string::npos) << menu;
    EXPECT_NE(menu.find("extension_settings:b-ext"), std::string::npos) << menu;
    EXPECT_LT(beta, menu.find("extension_settings:c-ext")) << menu;
    EXPECT_EQ(describe_menu(build_menu_model(MenuInputs{})).find("Extensions"), std::string::npos);
}

}  // namespace
}  // namespace vyre
