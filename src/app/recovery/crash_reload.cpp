#include "app/recovery/crash_reload.h"

#include <algorithm>

namespace vyre::recovery {

bool CrashReloadLimiter::allow(Clock::time_point now) {
    using std::chrono::seconds;
    std::erase_if(recent_, [&](Clock::time_point t) {
        auto age = std::max(std::chrono::duration_cast<seconds>(now - t), seconds(0));
        return age >= seconds(60);
    });
    if (recent_.size() >= 2) return false;
    recent_.push_back(now);
    return true;
}

bool allow_crash_reload() {
    static CrashReloadLimiter limiter;
    return limiter.allow(CrashReloadLimiter::Clock::now());
}

void reload_page_after_load(shell::Window& window) {
    if (window.is_loading())
        window.evaluate_script(
            "(() => { if (location.protocol === 'about:') return; if (document.readyState === 'complete') return; "
            "addEventListener('load', () => location.reload(), { once: true }); })();");
    else
        window.evaluate_script(
            "(() => { if (location.protocol === 'about:') return; const again = () => location.reload(); "
            "if (document.readyState === 'complete') again(); else addEventListener('load', again, { once: true }); "
            "})();");
}

}  // namespace vyre::recovery
