// The program's start-up routine.
#pragma once

namespace vyre {

// Reads the compiled-in texts, builds the application and runs it; returns
// the process's exit status.
int run_app();

}  // namespace vyre
