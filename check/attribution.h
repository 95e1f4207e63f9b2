// Laying what a compile of the check reports to what made it: each
// diagnostic that the old text did not have goes to the edits on its lines
// and on its notes' lines, to the functions it quotes that the run
// converts, or, when nothing is, to its file; and a unit that compiles is
// held to the types its old text gave its functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/check_state.h"

// Where the lines of an edit stand in its file's new text: first through
// last, and the line of the old text it starts on.
struct EditLines {
    const Replacement* edit;
    int first;
    int last;
    int old_line;
};

// The new-text lines of every edit of file, in order.
std::vector<EditLines> edit_lines(const EditedFile& file);

// The line of file's old text that line of its new text comes from: the
// line an edit starts on for the lines it made.
int old_line_of(const EditedFile& file, int line);

// True when line declares function: its name followed by a parameter list.
bool declares(std::string_view line, const char* function);

// True when function has an edit that changes a text, other than an
// insertion, in some file of the run.
bool has_own_edits(const CheckState& check, const std::string& function);

// The holds that the outcome of unit's compile of text calls for; none when
// its new text passes.
std::vector<Hold> judge(CheckState& check, CheckUnit& unit, CheckOutcome& outcome,
                        const std::string& text, const std::vector<CheckedFile*>& inlined);
