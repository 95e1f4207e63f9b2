// What stays of the old parameter declarations of a definition, between
// its header and its body's '{', once their parameters have moved into the
// header: their comments, and no line that held only what moved.
#pragma once

#include <string>
#include <vector>

#include "ansify/parameter_lists/source_parameters.h"

struct DeclRecord;
struct EditedFile;

// True when the declarations between the header's end at close and the
// body's '{' at body_open can go: they end in ';' and hold no preprocessing
// line. Otherwise false after a warning naming the cause; gives up as
// confused when the text there is no declaration at all.
bool declarations_end_cleanly(EditedFile& file, const DeclRecord* record, const char* close,
                              const char* body_open);

// The text to put in place of the positions strictly between close and
// body_open: the comments outside the moved stretches (the declarations
// and comments that went into the header) where they stood, the header's
// line and the brace's indentation kept, every other line that is left
// with blanks only dropped. Gives up when a literal stands outside the
// moved stretches.
std::string parameter_residue(EditedFile& file, const char* close, const char* body_open,
                              const std::vector<Span>& moved);
