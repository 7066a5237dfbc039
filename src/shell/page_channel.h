// What native code and the web-process extension say to each other about a
// page: which window it belongs to, and the commands it sends.
#pragma once

#include <cstddef>

namespace vyre::shell::channel {

// page -> native: (id, command, arguments as JSON text, origin, main frame).
// The origin and the frame are the web process's own record, not the page's.
inline constexpr const char* kInvoke = "vyre:invoke";
inline constexpr const char* kInvokeType = "(xsssb)";
// native -> page, the reply to kInvoke: the answer envelope as JSON text.
inline constexpr const char* kAnswer = "vyre:answer";

// page -> native: (handler name, body text, origin, main frame), for a
// handler of the window's own; the reply is the handler's text.
inline constexpr const char* kMessage = "vyre:message";
inline constexpr const char* kMessageType = "(sssb)";

// native -> web process: (page id, window label, page configuration JSON).
inline constexpr const char* kIdentity = "vyre:identity";
inline constexpr const char* kIdentityType = "(tss)";
// Handed to every new web process: the page configuration of a page that is
// not named yet (a popup's first document), the frame rules (see
// App::set_frame_rules) and every named page.
inline constexpr const char* kStartupType = "(ssa(tss))";
// The page world's global that makes the frame rules at each read.
inline constexpr const char* kFrameRulesGlobal = "__VYRE_FRAME_RULES__";

// page -> native: (script world, body as JSON text, origin, main frame), from
// an extension's world or the main world of a page on the extensions' own
// scheme (world empty); the reply is the answer's JSON text.
inline constexpr const char* kExtension = "vyre:extension";
inline constexpr const char* kExtensionType = "(sssb)";
// The prefix of every extension's script world; the rest is its address host.
inline constexpr const char* kExtensionWorldPrefix = "vyre-extension:";
inline constexpr const char* kExtensionPagePrefix = "webkit-extension://";

// page -> native: an origin as a frame's alert, confirm or prompt begins, the
// frame's own origin as the web process has it; empty once it has ended.
// The engine's dialog request does not say which frame asks.
inline constexpr const char* kDialogAsker = "vyre:dialog-asker";
inline constexpr const char* kDialogAskerType = "s";

// page -> native, as a context menu's user data: what the engine's hit test
// lacks (the selected text, a subframe's address, "video" or "audio" for a
// media element).
inline constexpr const char* kContextMenuFactsType = "(sss)";

// Arguments larger than this, or nested deeper, are refused unread.
inline constexpr std::size_t kMaxArgumentBytes = 16u << 20;
inline constexpr int kMaxArgumentDepth = 256;

}  // namespace vyre::shell::channel
