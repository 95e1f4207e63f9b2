// Where the declarations of -l go: each function body that calls, without
// a declaration in scope, a function the file declares implicitly, and the
// functions it declares at its start.
#pragma once

#include <vector>

struct DeclRecord;
struct EditedFile;

// A function body and the implicit records whose functions it declares at
// its start.
struct LocalPlan {
    const char* open = nullptr;   // the body's '{'
    const char* close = nullptr;  // and its '}'
    std::vector<const DeclRecord*> calls;
};

// The plan of the body of definition, whose line starts at line_start:
// each implicitly declared function of the file that the body calls without
// a declaration in scope, once: where the function's first call lies in
// the body, or where the body follows that call and calls the function by
// name. Gives up when the body cannot be found.
LocalPlan plan_local(EditedFile& file, const DeclRecord* definition, const char* line_start);
