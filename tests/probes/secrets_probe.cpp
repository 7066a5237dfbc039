// The wrap key as a program of its own sees it, for tests that give each
// process its own session bus: "key APP" prints the key in hex, "plant APP N"
// stores an item of N bytes where the key belongs.
#include <libsecret/secret.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/secrets.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) return 2;
    const std::string mode = argv[1];
    if (mode == "key") {
        auto key = vyre::shell::wrap_key(argv[2]);
        if (!key) {
            std::fprintf(stderr, "%s\n", key.error().c_str());
            return 1;
        }
        for (auto b : *key) std::printf("%02x", b);
        std::printf("\n");
        return 0;
    }
    if (mode == "plant" && argc == 4) {
        static const SecretSchema schema = {"org.vyre.PasskeyWrapKey",
                                            SECRET_SCHEMA_NONE,
                                            {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                            0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        const std::string bytes(std::strtoul(argv[3], nullptr, 10), 'k');
        SecretValue* value = secret_value_new(bytes.data(), bytes.size(), "application/octet-stream");
        GError* error = nullptr;
        bool ok = secret_password_store_binary_sync(&schema, SECRET_COLLECTION_DEFAULT, "planted", value, nullptr,
                                                    &error, "application", argv[2], nullptr);
        secret_value_unref(value);
        if (error) g_error_free(error);
        return ok ? 0 : 1;
    }
    return 2;
}
