#include "util/engine_outcome.h"

#include "base/url.h"
#include "util/http_client.h"

namespace vyre::download {

EngineOutcome engine_outcome(const shell::DownloadEnded& ended) {
    using shell::DownloadFailure;
    const std::string received = std::to_string(ended.received);
    if (!ended.failure) {
        if (ended.expected && ended.received != *ended.expected)
            return {false, DownloadMessage::Failed,
                    "broke off after " + received + " of " + std::to_string(*ended.expected) + " bytes"};
        return {true, std::nullopt, ""};
    }
    switch (*ended.failure) {
        case DownloadFailure::Destination:
            return {false, DownloadMessage::SaveFailed, "cannot be saved: " + ended.error};
        case DownloadFailure::Network:
            return {false, DownloadMessage::Failed, "broke off after " + received + " bytes: " + ended.error};
        case DownloadFailure::Stalled:
            return {false, DownloadMessage::Failed,
                    "got no data for " + std::to_string(kStallLimit.count()) + " seconds and was given up"};
        case DownloadFailure::Stopped: return {false, std::nullopt, ""};
        case DownloadFailure::Other: break;
    }
    return {false, DownloadMessage::Failed, "failed: " + ended.error};
}

bool fetch_instead_of_engine(const shell::DownloadRequested& requested) {
    auto url = Url::parse(requested.url);
    return requested.chunked && requested.method == "GET" && url && url->is_http();
}

}  // namespace vyre::download
