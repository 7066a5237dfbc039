/*
 * Tracks which script ends share a port and reports who must be told when one goes away. A channel
 * starts with open, gains listeners through offer, and loses them through answered or close;
 * settle then drops it once no listener is left and no answer is due. The methods only return
 * notices, so the caller has to deliver them. An unknown port yields an empty result, which makes
 * late calls for an ended channel harmless.
 */
#include "app/extensions/extension_ports.h"

#include <algorithm>

namespace vyre::extensions {

int PortRegistry::open(PortEnd opener) {
    int port = next_++;
    // Not settled here: with no listeners and no answers due, the channel would end before it
    // could be offered.
    channels_[port] = Channel{std::move(opener), {}, 0, false};
    return port;
}

std::vector<PortNotice> PortRegistry::offer(int port, const std::vector<PortEnd>& ends) {
    auto found = channels_.find(port);
    if (found == channels_.end()) return {};
    for (const PortEnd& end : ends) found->second.listeners.push_back(end);
    // Two offered ends make two answers due. If the first declines, the channel waits for the
    // second; if that declines too, settle ends it with `reached_nobody` set.
    found->second.unanswered += static_cast<int>(ends.size());
    return settle(port);
}

std::vector<PortNotice> PortRegistry::answered(int port, const PortEnd& end, bool heard) {
    auto found = channels_.find(port);
    if (found == channels_.end()) return {};
    Channel& c = found->second;
    if (c.unanswered > 0) --c.unanswered;
    // Stays true once set, so a channel whose last listener leaves later is not reported as having
    // reached nobody.
    c.heard = c.heard || heard;
    if (!heard) std::erase(c.listeners, end);
    return settle(port);
}

std::vector<PortNotice> PortRegistry::settle(int port) {
    auto found = channels_.find(port);
    if (found == channels_.end()) return {};
    const Channel& c = found->second;
    if (!c.listeners.empty() || c.unanswered > 0) return {};
    // Copied out before the erase, because `c` refers into the entry being removed.
    std::vector<PortNotice> out{{port, c.opener, !c.heard}};
    channels_.erase(found);
    return out;
}

std::vector<PortEnd> PortRegistry::peers(int port, const PortEnd& from) const {
    auto found = channels_.find(port);
    if (found == channels_.end()) return {};
    const Channel& c = found->second;
    // Listeners do not hear one another. Ends that were offered the port but have not answered yet
    // are included.
    if (c.opener == from) return c.listeners;
    if (std::find(c.listeners.begin(), c.listeners.end(), from) != c.listeners.end()) return {c.opener};
    return {};
}

std::vector<PortNotice> PortRegistry::close(int port, const PortEnd& end) {
    auto found = channels_.find(port);
    if (found == channels_.end()) return {};
    Channel& c = found->second;
    if (c.opener == end) {
        std::vector<PortNotice> out;
        for (const PortEnd& listener : c.listeners) out.push_back({port, listener, false});
        channels_.erase(found);
        return out;
    }
    if (std::erase(c.listeners, end) == 0) return {};
    return settle(port);
}

std::vector<PortNotice> PortRegistry::close_view(std::uint64_t view) {
    std::vector<PortNotice> out;
    // Collected first, since close() may erase channels and would invalidate the loop over them.
    // Where the view holds the opener, its listeners need no entry: closing the opener ends the
    // whole channel.
    std::vector<std::pair<int, PortEnd>> leaving;
    for (const auto& [port, c] : channels_) {
        if (c.opener.view == view) leaving.emplace_back(port, c.opener);
        else
            for (const PortEnd& listener : c.listeners)
                if (listener.view == view) leaving.emplace_back(port, listener);
    }
    for (const auto& [port, end] : leaving)
        for (PortNotice& notice : close(port, end))
            if (notice.end.view != view) out.push_back(std::move(notice));
    return out;
}

}  // namespace vyre::extensions
