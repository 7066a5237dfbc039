#include "app/window/dialog_rules.h"

#include <algorithm>

namespace vyre::window {

DialogAsker dialog_asker(const std::vector<Url>& site, const std::optional<std::string>& frame_origin) {
    if (!frame_origin || frame_origin->empty() || *frame_origin == "null") return {};
    auto origin = Url::parse(*frame_origin);
    if (!origin || origin->host().empty()) return {};
    if (std::any_of(site.begin(), site.end(), [&](const Url& s) { return s.same_origin(*origin); }))
        return {DialogAsker::Kind::Site, ""};
    return {DialogAsker::Kind::Other, origin->origin()};
}

DialogRun dialog_begun(DialogRun run, std::int64_t now_ms) {
    bool quick = run.count > 0 && now_ms - run.last_answer <= kQuickGapMs;
    return {quick ? run.count + 1 : 1, run.last_answer};
}

DialogRun dialog_answered(DialogRun run, std::int64_t now_ms) { return {run.count, now_ms}; }

}  // namespace vyre::window
