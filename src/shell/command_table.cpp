/*
 * Looks up page commands by name and runs their bodies, and derives from the same list the
 * permissions that pages need for them. The name index is filled once, in the constructor.
 */
#include "shell/command_table.h"

#include <stdexcept>

#include "shell/capability.h"

namespace vyre::shell {

// Indexes hold positions, not pointers, so they stay right when the table is copied or moved. A
// repeated name throws instead of hiding one of the two bodies.
CommandTable::CommandTable(std::vector<Command> commands) : commands_(std::move(commands)) {
    for (std::size_t i = 0; i < commands_.size(); ++i)
        if (!by_name_.emplace(commands_[i].name, i).second)
            throw std::logic_error("command " + commands_[i].name + " declared twice");
}

bool CommandTable::run(Window& window, const Invocation& call, const Reply& reply) const {
    auto it = by_name_.find(call.command);
    if (it == by_name_.end()) return false;
    commands_[it->second].body(window, call, reply);
    // True means that a body took the call, even if it rejected it.
    return true;
}

std::vector<std::string> CommandTable::names() const {
    std::vector<std::string> names;
    for (const Command& c : commands_) names.push_back(c.name);
    return names;
}

// Parallel to names(): the grant at a position belongs to the command at the same position.
std::vector<std::string> CommandTable::grants() const {
    std::vector<std::string> grants;
    for (const Command& c : commands_) grants.push_back(permission_for(c.name));
    return grants;
}

}  // namespace vyre::shell
