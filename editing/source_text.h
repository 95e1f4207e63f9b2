// A file's text as the conversions scan it: the bytes, a clean copy in
// which comments, literals and preprocessing lines are blanked out, and the
// names the file defines as macros. Scans that only read a file take this
// part of an edited file.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>

struct SourceText {
    // Takes the text of the file path (an absolute name) and builds its
    // clean copy; a text read before, of the same file, shares the work.
    SourceText(const char* path, std::string text);
    SourceText(const SourceText&) = delete;
    SourceText& operator=(const SourceText&) = delete;

    const char* path;        // absolute name
    const char* shown_name;  // the short name that messages use

    // The file's bytes and one spare newline, so that every line ends in one.
    std::string text;
    // A guard byte, the clean copy, a newline and a NUL. The clean copy has
    // the text's length and keeps every newline: a position in it names the
    // byte of the text at the same offset, and lines agree with the text's.
    std::string clean_buffer;
    // The clean copy: [clean_begin, clean_end). The byte before clean_begin
    // and the two after clean_end may be read, but are never text.
    const char* clean_begin;
    const char* clean_end;
    bool cleaned_whole;  // false when the text ends inside a literal or comment
    // The same for the source texts of the run built from the same text.
    unsigned long text_serial;

    // The names the file defines as macros ("#define NAME"), and those of
    // them that stand for storage classes and qualifiers alone.
    std::unordered_set<std::string> macros;
    std::unordered_set<std::string> typeless_macros;

    // The text byte at a clean-copy position.
    char text_at(const char* position) const { return text[position - clean_begin]; }

    // The offset of a clean-copy position in the text.
    size_t offset_of(const char* position) const { return position - clean_begin; }
};
