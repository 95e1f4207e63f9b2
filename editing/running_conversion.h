// The state of the one conversion that runs on an edited file: the edits it
// has made so far, and what they are tagged with. run_conversion owns it for
// as long as the conversion runs; its edits join the file's only when it
// completes.
#pragma once

#include <vector>

#include "editing/replacements.h"

struct RunningConversion {
    Replacements pending;  // its edits so far
    // The functions its edits belong to, and what they do for the summary:
    // those of the record being converted, unless the conversion says
    // otherwise (an insertion, an edit that belongs to no function).
    std::vector<const char*> owners;
    EditKind kind = EditKind::other;
    int number = 0;  // among the conversions of its file, from 1
    // It printed its refusal with its cause itself: finish_conversion adds
    // no note of its own.
    bool refusal_reported = false;
};
