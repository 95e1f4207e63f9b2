// For unit tests of the editing engine: a text loaded as the file being
// edited, without reading a file.
#pragma once

#include <string>

#include "editing/edited_file.h"
#include "support/diagnostics.h"
#include "support/paths.h"

struct LoadedText {
    EditedFile file;

    // Loads source as the file path, whose name the messages show relative
    // to /edit, with the records of records (none when null).
    explicit LoadedText(const std::string& source, const char* path = "/edit/t.c",
                        SourceFile* records = nullptr)
        : file((prepare(), path), records, source) {}

    static void prepare() {
        set_working_directory("/edit");
        open_diagnostics("prog");
    }

    // The clean-copy position of the first occurrence of what in the text.
    const char* find(const std::string& what) const {
        return file.clean_begin + file.text.find(what);
    }

    // Makes the text up to and including position count as edited already,
    // as an earlier conversion would have left it.
    void edited_through(const char* position) {
        size_t length = position + 1 - file.clean_begin;
        file.edits.add({0, length, file.text.substr(0, length)});
    }

    // The file's new text as the completed conversions left it.
    std::string output() const { return file.new_text(); }
};
