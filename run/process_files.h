// The processing passes of a run, each finished before the next begins.
#pragma once

#include "run/edit_file.h"

struct NameEntry;
struct Run;
class Program;

// Loads the listings of all input files (and the program's further
// listing), puts every file's records in line order, lets the program link
// declarations, has every file edited, and runs the program's pass after
// editing. Returns what the edit pass did (or, when the run changes
// nothing, would have done).
EditTally process_files(Run& run, Program& program);

// Reverses the record list of a file table entry's file in place: the
// descending line order of reading becomes the ascending order of editing.
void reverse_file_records(NameEntry* entry);
