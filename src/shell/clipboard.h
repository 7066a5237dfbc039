// The desktop's clipboard (the one Ctrl+V pastes from).
#pragma once

#include <string_view>

namespace vyre::shell {

void copy_text(std::string_view text);

}  // namespace vyre::shell
