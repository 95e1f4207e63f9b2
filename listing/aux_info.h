// Reading a source file's aux-info listing into the tables, after making it
// anew with the compiler driver when it is missing or out of date.
#pragma once

#include "listing/compile.h"
#include "listing/listing_line.h"
#include "listing/records.h"

// Loads the declarations of one source file (an absolute name) from its
// listing, the name with aux_suffix appended. With a compile command, the
// listing is made with it when missing or older than a file it names, and
// removed after reading unless keep is set; without one, the source is the
// library-prototype source, whose listing is never made, never tested for
// freshness and never removed. An empty listing is trusted only when this
// call made it; a listing found without the driver's closing line was cut
// short and is made anew; a listing used as found is announced (unless -q). With made
// set, the listing was just made with the compile command: it is read as
// one this call made. Failures are reported here; a corrupted listing ends
// the program.
void read_aux_info(Declarations& declarations, const char* source_name,
                   const CompileCommand* compile, bool keep, bool made = false);
