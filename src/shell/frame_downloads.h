// Downloads that a frame of another site starts on its own are refused, as
// browsers refuse them; the page's own, and any a click asked for, go on.
#pragma once

#include <webkit2/webkit2.h>

namespace vyre::shell {

void refuse_unasked_frame_downloads(WebKitWebView* view);

}  // namespace vyre::shell
