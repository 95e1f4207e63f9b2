// The last step of a run: the new texts of all edited files replace the old
// ones all or nothing, so that a failure or a kill never leaves some files
// converted and others not.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

// One file to rewrite.
struct PendingWrite {
    const char* path;          // the file as the run names it (its save copy's base)
    std::string contents;      // the file whose bytes are replaced (a link's target)
    struct stat status;        // as read, before the edit
    std::string_view old_text; // its text as read, to give back after a failure
    std::string new_text;
};

// Makes the save copies (unless nosave), writes and syncs every new text to
// a temporary file, and only then renames them into place, one after the
// other; a file with more than one name (a hard link) is written in place
// instead, last, after its save copy (a copy, not a second name) is synced.
// When a step fails, nothing more is written and the files written already
// get their old text back. A file whose group could not be kept is named in
// a warning. Returns, for each write, whether the
// file was really rewritten: all of them, or none.
std::vector<bool> write_all_or_nothing(const std::vector<PendingWrite>& writes, bool nosave);
