// The open ports between an extension's scripts: each channel is one
// opener's end and the ends of the listeners it reached, each end a script
// world of a view. Plain data; the API's ports group does the talking.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vyre::extensions {

struct PortEnd {
    std::uint64_t view = 0;
    std::string world;  // empty: the page's own
    bool operator==(const PortEnd&) const = default;
};

// An end to tell that its port has disconnected; `reached_nobody` when no
// listener ever took it.
struct PortNotice {
    int port = 0;
    PortEnd end;
    bool reached_nobody = false;
    bool operator==(const PortNotice&) const = default;
};

class PortRegistry {
public:
    // A new channel from `opener`, which reaches nobody yet.
    int open(PortEnd opener);
    bool has(int port) const { return channels_.contains(port); }
    // The ends that may listen, each of which answers once. Reaching none
    // at all disconnects the opener with the no-receiver error.
    std::vector<PortNotice> offer(int port, const std::vector<PortEnd>& ends);
    // Whether an offered end listened; one that did not leaves.
    std::vector<PortNotice> answered(int port, const PortEnd& end, bool heard);

    // Where a message of `from` goes: the other side, empty when `from` is
    // no end of the port.
    std::vector<PortEnd> peers(int port, const PortEnd& from) const;
    // `end` leaves (it disconnected, or cannot be reached). The opener
    // leaving ends the channel; the last listener leaving, too.
    std::vector<PortNotice> close(int port, const PortEnd& end);
    // Every end in `view` leaves: its document is gone.
    std::vector<PortNotice> close_view(std::uint64_t view);

private:
    struct Channel {
        PortEnd opener;
        std::vector<PortEnd> listeners;  // offered or listening
        int unanswered = 0;
        bool heard = false;
    };
    // The channel's end once nobody listens and no answer is due.
    std::vector<PortNotice> settle(int port);

    std::map<int, Channel> channels_;
    int next_ = 1;
};

}  // namespace vyre::extensions
