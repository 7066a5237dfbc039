// The engine's own downloads: when one counts as complete, what its failures
// tell the user (the download command's messages), when the engine's word on
// the end of a body is not enough, and when a silent transfer is given up.
#include <gtest/gtest.h>

#include "shell/downloads.h"
#include "util/engine_outcome.h"
#include "util/http_client.h"

namespace vyre::download {
namespace {

using shell::DownloadEnded;
using shell::DownloadFailure;
using shell::DownloadRequested;
using std::nullopt;

DownloadEnded ended(std::optional<DownloadFailure> failure, std::uint64_t received,
                    std::optional<std::uint64_t> expected, std::string error = "") {
    DownloadEnded e{1, "vyre", "http://127.0.0.1/f", nullopt, failure, std::move(error), received, expected};
    return e;
}

TEST(EngineOutcome, CompleteOnlyWhenTheEngineSaysSoAndTheLengthIsMet) {
    struct Case {
        const char* name;
        DownloadEnded event;
        bool complete;
        std::optional<DownloadMessage> toast;
        std::string problem;
    };
    const std::vector<Case> cases{
        {"the length met", ended(nullopt, 1000, 1000), true, nullopt, ""},
        {"no length to meet (blob:, data:, a body that ends with its connection)", ended(nullopt, 7, nullopt), true,
         nullopt, ""},
        {"short of the length", ended(nullopt, 1000, 100000), false, DownloadMessage::Failed,
         "broke off after 1000 of 100000 bytes"},
        {"past the length", ended(nullopt, 1001, 1000), false, DownloadMessage::Failed,
         "broke off after 1001 of 1000 bytes"},
        {"a full or read-only folder", ended(DownloadFailure::Destination, 0, 3000000, "Error writing to file: File too large"),
         false, DownloadMessage::SaveFailed, "cannot be saved: Error writing to file: File too large"},
        {"the connection broke", ended(DownloadFailure::Network, 1500500, nullopt, "Connection terminated unexpectedly"),
         false, DownloadMessage::Failed, "broke off after 1500500 bytes: Connection terminated unexpectedly"},
        {"a stalled server", ended(DownloadFailure::Stalled, 4, 1000, "User cancelled the download"), false,
         DownloadMessage::Failed, "got no data for 60 seconds and was given up"},
        {"the program quits", ended(DownloadFailure::Stopped, 4, 1000), false, nullopt, ""},
        {"anything else", ended(DownloadFailure::Other, 0, nullopt, "odd"), false, DownloadMessage::Failed,
         "failed: odd"},
    };
    for (const Case& c : cases) {
        EngineOutcome o = engine_outcome(c.event);
        EXPECT_EQ(o.complete, c.complete) << c.name;
        EXPECT_EQ(o.toast, c.toast) << c.name;
        EXPECT_EQ(o.problem, c.problem) << c.name;
    }
}

TEST(EngineOutcome, ChunkedBodiesThatCanBeAskedForAgainGoToTheDownloadClient) {
    struct Case {
        const char* url;
        const char* method;
        bool chunked, fetched;
    };
    const std::vector<Case> cases{
        {"http://127.0.0.1:8000/export", "GET", true, true},
        {"https://example.com/export", "GET", true, true},
        {"http://127.0.0.1:8000/export", "GET", false, false},  // its length tells
        {"http://127.0.0.1:8000/export", "POST", true, false},  // a form's answer cannot be asked for twice
        {"blob:http://127.0.0.1:8000/5c1e", "GET", true, false},
        {"data:text/plain,x", "GET", false, false},
    };
    for (const Case& c : cases) {
        DownloadRequested r;
        r.url = c.url;
        r.method = c.method;
        r.chunked = c.chunked;
        EXPECT_EQ(fetch_instead_of_engine(r), c.fetched) << c.url << " " << c.method << " chunked " << c.chunked;
    }
}

TEST(StallWatch, GivesUpAfterTheLimitWithoutData) {
    using Clock = shell::StallWatch::Clock;
    using std::chrono::seconds;
    const Clock::time_point t0{};
    shell::StallWatch watch(kStallLimit, t0);
    EXPECT_FALSE(watch.stalled(t0 + kStallLimit - seconds(1)));
    EXPECT_TRUE(watch.stalled(t0 + kStallLimit));
    watch.data(t0 + seconds(50));
    EXPECT_FALSE(watch.stalled(t0 + seconds(50) + kStallLimit - seconds(1))) << "data puts the limit off";
    EXPECT_TRUE(watch.stalled(t0 + seconds(50) + kStallLimit));
    EXPECT_EQ(watch.deadline(), t0 + seconds(50) + kStallLimit);

    shell::StallWatch unlimited(seconds(0), t0);
    EXPECT_FALSE(unlimited.stalled(t0 + seconds(100000)));
    EXPECT_EQ(unlimited.deadline(), nullopt);
}

}  // namespace
}  // namespace vyre::download
