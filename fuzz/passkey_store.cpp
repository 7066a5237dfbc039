// The passkeys store read back: any text is a store or an error, and a
// store written out reads as the same store.
#include "app/passkey/passkey_store.h"
#include "fuzz_check.h"

using namespace vyre::passkey;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto store = parse_store(fuzz_text(data, size));
    if (!store) {
        FUZZ_CHECK(!store.error().empty());
        return 0;
    }
    auto again = parse_store(store_text(*store));
    FUZZ_CHECK(again && again->passkeys == store->passkeys);
    for (const auto& passkey : store->passkeys) {
        (void)passkeys_of(*store, passkey.rp_id);
        (void)allowed_passkeys(*store, passkey.rp_id, {passkey.id});
    }
    return 0;
}
