// ansify's own settings, as its options set them.
#pragma once

struct AnsifySettings {
    bool local = false;      // -l: declare implicitly declared functions in the calling block
    bool global = false;     // -g: ... and before the file's first definition
    // --headers: a library function gets the standard header that declares
    // it, not a declaration of its own
    bool headers = false;
    bool cplusplus = false;  // -C: give the C sources the C++ suffix after editing
    const char* syscalls_dir = nullptr;  // -B: the library-prototype source's directory, or null
};
