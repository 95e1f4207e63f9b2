// Edits found before any file is converted that belong to no function: the
// int of a variable that leaves it implicit, the parameter types of a
// pointer to a function. Each goes in while its file's records are
// converted, once the records before its line are, since they may rewrite
// its place.
#pragma once

#include <map>
#include <string>
#include <vector>

struct EditedFile;

// One edit: length bytes at offset of the file (on line) become text.
struct DeferredEdit {
    int line;
    size_t offset;
    size_t length;
    std::string text;
    // What the check holds back to take the edit back, by name (a pointer
    // whose list it writes); null: nothing but its whole file.
    const char* owner = nullptr;
};

// The deferred edits of one file, and how many of them went in.
struct FileEdits {
    std::vector<DeferredEdit> edits;
    size_t done = 0;
};

// The deferred edits of the run, by the absolute name of their file.
using DeferredEdits = std::map<std::string, FileEdits>;

// True when an edit of file that completed starts at offset: a type
// written there already.
bool edit_starts_at(const EditedFile& file, size_t offset);

// Puts every file's edits in line order, then offset order.
void order_deferred_edits(DeferredEdits& edits);

// Makes each edit of file that edits holds for a line before line (all of
// them when line is 0) and that is not made yet, each as a conversion of
// its own that belongs to its owner, or to no function. One whose place another conversion
// rewrote, or where another edit starts, is left out, silently.
void write_deferred_edits(EditedFile& file, DeferredEdits& edits, int line);
