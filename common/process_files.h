// The processing passes of a run, each finished before the next begins.
#pragma once

// Loads the listings of all input files, puts every file's records in line
// order, and has every file edited.
void process_files();
