// The groups of the extension API, each in a file of its own.
#pragma once

#include "app/extensions/api_call.h"

namespace vyre::extensions {

// For content scripts and pages alike.
bool runtime_api(ApiCall& call);
bool storage_api(ApiCall& call);
bool ports_api(ApiCall& call);

// For the extension's pages alone.
bool tabs_api(ApiCall& call);
bool scripting_api(ApiCall& call);
bool alarms_api(ApiCall& call);
bool notifications_api(ApiCall& call);
bool downloads_api(ApiCall& call);
bool cookies_api(ApiCall& call);
bool net_request_api(ApiCall& call);
bool action_api(ApiCall& call);

// The ports of a view's gone document close, and their other ends hear it.
void ports_document_gone(ExtensionHost& host, std::uint64_t view);
bool menus_api(ApiCall& call);

// The extensions' context-menu items in every app window's context menu.
void offer_context_menu_items(ExtensionHost& host);

}  // namespace vyre::extensions
