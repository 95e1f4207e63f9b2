// For unit tests of the editing engine: a text loaded as the file being
// edited, without reading a file.
#pragma once

#include <string>

#include "editing/clean_text.h"
#include "editing/defined_macros.h"
#include "editing/output.h"
#include "editing/scanning.h"
#include "run/settings.h"

struct LoadedText {
    std::string text;   // the text and its spare newline
    std::string clean;  // a guard byte, the clean copy, its two spare bytes

    // Loads source as the file path, whose name the messages show relative
    // to /edit.
    explicit LoadedText(const std::string& source, const char* path = "/edit/t.c")
        : text(source + "\n"), clean(" " + source + "\n") {
        clean.push_back('\0');
        working_directory = "/edit";
        program_name = "prog";
        current_path = path;
        char* begin = clean.data() + 1;
        build_clean_copy(begin, begin + source.size());
        set_clean_copy(begin, begin + source.size());
        orig_begin = text.data();
        orig_end = text.data() + text.size();
        collect_defined_macros();
        start_output(source.size() + 16);
    }
    ~LoadedText() { release_output(); }

    // The clean-copy position of the first occurrence of what in the text.
    const char* find(const std::string& what) const { return clean_begin + text.find(what); }

    std::string output() const { return std::string(out_begin, out_last + 1); }
};
