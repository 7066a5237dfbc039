// Key combinations from the configuration: read or refused, and whatever
// is read names a key GDK knows.
#include <gdk/gdk.h>

#include "fuzz_check.h"
#include "shell/accelerator.h"

using namespace vyre::shell;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto text = fuzz_text(data, size);
    auto parsed = parse_accelerator(text);
    auto gtk = gtk_accelerator(text);
    FUZZ_CHECK(parsed.ok() == gtk.has_value());
    if (!parsed) {
        FUZZ_CHECK(!parsed.error().empty());
        return 0;
    }
    FUZZ_CHECK(gdk_keyval_from_name(parsed->key.c_str()) != GDK_KEY_VoidSymbol);
    FUZZ_CHECK(gtk->ends_with(parsed->key));
    return 0;
}
