// When a page's alert, confirm or prompt says whose it is, and when it offers
// to stop the page's further ones: plain rules over plain data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/url.h"

namespace vyre::window {

// Who asks, as the dialog names it: the configured site is not named; any
// other frame is, by its origin, or as an unknown page when its origin is
// opaque ("null"), has no host or was not told.
struct DialogAsker {
    enum class Kind { Site, Other, Unknown };
    Kind kind = Kind::Unknown;
    std::string origin;  // Other only
};
DialogAsker dialog_asker(const std::vector<Url>& site, const std::optional<std::string>& frame_origin);

// A page's dialogs that come one right after another: each within kQuickGap
// of the answer to the one before. A loop of them offers a way out.
inline constexpr std::int64_t kQuickGapMs = 1000;
inline constexpr int kStopOfferedFrom = 3;

struct DialogRun {
    int count = 0;                  // dialogs of the run so far
    std::int64_t last_answer = 0;   // when the last one was answered, ms
};
// The run with one more dialog begun at `now`.
DialogRun dialog_begun(DialogRun run, std::int64_t now_ms);
DialogRun dialog_answered(DialogRun run, std::int64_t now_ms);
inline bool offers_stop(const DialogRun& run) { return run.count >= kStopOfferedFrom; }

}  // namespace vyre::window
