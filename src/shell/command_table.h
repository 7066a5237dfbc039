// Page commands by name: what answers each, and the grant that lets the
// site's pages call it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ipc.h"

namespace vyre::shell {

using CommandBody = std::function<void(Window&, const Invocation&, const Reply&)>;

struct Command {
    std::string name;
    CommandBody body;
};

// Every command declared here may be called by the main frame of the site's
// pages in the app's windows, local and configured alike: its permission is
// granted by the compiled-in capability, which the run-time one copies.
class CommandTable {
public:
    explicit CommandTable(std::vector<Command> commands);

    // False for a command the table does not declare; it is then not answered.
    bool run(Window& window, const Invocation& call, const Reply& reply) const;
    // In declaration order.
    std::vector<std::string> names() const;
    std::vector<std::string> grants() const;

private:
    std::vector<Command> commands_;
    std::map<std::string, std::size_t, std::less<>> by_name_;  // into commands_
};

}  // namespace vyre::shell
