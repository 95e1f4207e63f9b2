// The processing passes of a run, each finished before the next begins.
#pragma once

struct NameEntry;

// Loads the listings of all input files (and the running program's extra
// listing), puts every file's records in line order, lets the running
// program link declarations, has every file edited, and runs the program's
// rename pass under -C (not -n).
void process_files();

// Reverses the record list of a file_table entry's file in place: the
// descending line order of reading becomes the ascending order of editing.
void reverse_file_records(NameEntry* entry);
