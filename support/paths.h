// File names: every file is known by its absolute, normalised name, and named
// in messages by a short form of it. Names may carry a drive prefix ("c:"),
// and '/' and '\\' are equivalent separators.
#pragma once

#include <cstddef>
#include <string>

// The absolute name of the current directory, or null with errno set. The
// first answer (or error) is kept for the rest of the process.
const char* get_working_dir();

// The directory that relative names are taken against and short names are
// made relative to; set once at start-up ("" until then).
void set_working_directory(const char* directory);
const char* working_directory();

// True for names that begin with a separator or with a drive and a separator.
bool is_absolute_name(const char* name);

// A fresh absolute, normalised form of name, taken against base (or against
// working_directory when base is null). Ends the program with status 33 when
// the name climbs above the root.
char* absolutize_name(const char* base, const char* name);

// The length of name's directory part as this system opens it: through its
// last '/'. Here a '\\' is a character of file names (x\\y.c is one file),
// whatever the names compared with each other treat as a separator.
size_t system_directory_length(const char* name);

// A name for messages: relative to working_directory when that is shorter
// than the name as given, else the name as given. Never to be freed.
const char* shorten_name(const char* name);

// The current directory as PWD or the system names it, without the cache of
// get_working_dir; null with errno set on failure.
const char* read_working_dir();

// The directory that holds the running program's executable (absolute,
// without a trailing separator), or empty when the system does not tell it.
// An installed program finds its companions (the driver, the library
// listing) from there.
std::string program_directory();
