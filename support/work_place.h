// Where a run puts the files it makes for a source of the user's (the
// source's listing, the copies of its text that the check compiles):
// beside the source, where a copy finds the same headers, unless the
// source's directory cannot be written (a read-only checkout). Then they go
// to a private directory of the run, removed when the run ends, so that
// -n, --diff and --check work there and leave nothing behind.
#pragma once

#include <string>
#include <vector>

// The name for a file made for a source, given the name it would have
// beside the source (an absolute name in the source's directory): that
// name itself when the directory can be written; else the same base name
// in the run's private directory for the source's directory (one for each,
// so that sources of two directories keep their names apart). The choice
// is made once for each directory and holds for the whole run.
std::string work_file_name(const std::string& beside);

// True when work_file_name moves the files made for sources in the
// directory of path (an absolute name) away from it.
bool works_elsewhere(const std::string& path);

// Adds to a compiler's command line (words, the program first) what a
// compile of a copy of path's text at copy needs: when the copy lies in
// another directory than path, "-iquote" and path's directory, in front of
// the other options, so that the copy's quoted includes find the headers
// beside path first, as path's own would.
void add_copy_include_options(std::vector<std::string>& words, const std::string& path,
                              const std::string& copy);
