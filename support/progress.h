// The progress line: one line on a terminal's standard error, rewritten in
// place ("[12/120] listing src/foo.c") while a run works through its files
// in each phase (listing, probing, converting, checking), and erased before
// any other message is written.
#pragma once

// Shows the line from now on when enabled is set and standard error is a
// terminal; otherwise the other calls do nothing.
void open_progress(bool enabled);

// True when the line is shown.
bool progress_shown();

// Counts the file named name (as the line names it) among the files of the
// run, which the line's total counts, each once.
void expect_progress(const char* name);

// Rewrites the line: "[reached/total] phase name", cut to the terminal's
// width. reached counts the files of the run the line has named so far,
// each once whatever the phase, so that it never goes back; total counts
// the files of the run, name among them.
void show_progress(const char* phase, const char* name);

// Erases the line when it stands on the terminal, so that the next message
// begins at the start of an empty line.
void clear_progress();
