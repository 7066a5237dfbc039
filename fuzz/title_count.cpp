// The unread count a page puts at the front of its title: 0 to 99999 from
// any title, and the badge it leads to shows at most that many.
#include "app/notification/badge_state.h"
#include "fuzz_check.h"

using namespace vyre;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto title = fuzz_text(data, size);
    auto count = notify::title_unread_count(title);
    FUZZ_CHECK(count >= 0 && count <= notify::kMaxBadgeCount);
    notify::BadgeState badge;
    auto change = badge.sync_from_title(title, true);
    if (change && change->label) FUZZ_CHECK(notify::badge_text(count) == change->label);
    FUZZ_CHECK(badge.last_title() == title);
    return 0;
}
