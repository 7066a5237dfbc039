// Writes the launcher's desktop entry at install time, when the installed
// program's path is known, with the quoting the login item uses.
#include <cstdio>
#include <fstream>
#include <string>

#include "base/desktop_entry.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s FILE NAME PROGRAM ICON WM_CLASS\n", argv[0]);
        return 2;
    }
    auto name = vyre::desktop_entry_string(argv[2]);
    // The program's path goes through a function of its own, as an Exec value has quoting rules
    // that plain string values lack.
    auto exec = vyre::desktop_entry_exec(argv[3]);
    auto icon = vyre::desktop_entry_string(argv[4]);
    auto wm_class = vyre::desktop_entry_string(argv[5]);
    // All four values are checked before the file is opened, because opening empties it: a refused
    // value leaves an existing entry as it was.
    for (auto* r : {&name, &exec, &icon, &wm_class})
        if (!*r) {
            std::fprintf(stderr, "cannot write the desktop entry: %s\n", r->error().c_str());
            return 1;
        }
    std::string text = vyre::desktop_entry_text({{"Type", "Application"},
                                                 {"Name", *name},
                                                 {"Exec", *exec},
                                                 {"Icon", *icon},
                                                 {"StartupWMClass", *wm_class},
                                                 {"Terminal", "false"},
                                                 {"Categories", "Network;"}});
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing hands the buffered text to the system while a failure can still be reported. A file
    // that could not be opened is caught here as well, since the stream stays failed and the write
    // does nothing.
    if (!out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
