// The warning scan for function definitions the compiler never saw, because
// preprocessing left them out: the listings cannot name them, so they would
// silently stay unconverted.
#pragma once

struct EditedFile;

// Warns about every text in the clean copy of file that has the shape of a
// function definition head at file scope inside a conditional group that
// holds no record of the file (so the compiler never saw it). Changes
// nothing but the messages; the line cursor is left where it was.
void scan_unseen_definitions(EditedFile& file);
