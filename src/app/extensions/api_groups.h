// The groups of the extension API, each in a file of its own.
#pragma once

#include "app/extensions/api_call.h"

namespace vyre::extensions {

// For content scripts and pages alike.
bool runtime_api(ApiCall& call);
bool storage_api(ApiCall& call);

// For the extension's pages alone.
bool tabs_api(ApiCall& call);
bool action_api(ApiCall& call);

}  // namespace vyre::extensions
