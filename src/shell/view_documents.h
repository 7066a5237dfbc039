// The main document a web view shows, as of its last committed load: the
// view's address changes as soon as a load starts, while the document that
// asks for things is still the old one.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "base/asking_origin.h"

namespace vyre::shell {

// Starts keeping the view's committed main document; once, when the view
// is made.
void keep_committed_document(WebKitWebView* view);

// The address of its committed main document; none before the first commit
// or for a view that is not kept.
std::optional<std::string> committed_document(WebKitWebView* view);

// Who asks for a scheme's file, from the request's headers and its view.
SchemeAsk scheme_ask(WebKitURISchemeRequest* request);

// Whether the request loads its view's own main document: it names nobody,
// asks for the address the view is loading, and asks for a document.
bool loads_view_document(WebKitURISchemeRequest* request);

}  // namespace vyre::shell
