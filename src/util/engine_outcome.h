// How a download of the web engine's own ends: whether its file is whole,
// and what the user and the log are told, as the download command does.
#pragma once

#include <optional>
#include <string>

#include "shell/downloads.h"
#include "util/download_messages.h"

namespace vyre::download {

struct EngineOutcome {
    bool complete = false;                 // the file is whole: it takes its name
    std::optional<DownloadMessage> toast;  // none: nothing to tell
    std::string problem;                   // for the log; empty for none
};

EngineOutcome engine_outcome(const shell::DownloadEnded& ended);

// The engine cannot tell a chunked body cut between two chunks from a whole
// one; the download client can, and fetches such a download instead when
// the request can be made again.
bool fetch_instead_of_engine(const shell::DownloadRequested& requested);

}  // namespace vyre::download
