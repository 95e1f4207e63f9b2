// Converting an old-style function definition: the header's parameter
// lists receive the definition's parameters as its own declarations spell
// them (or as the listing does), and the old parameter declarations before
// the body go.
#pragma once

#include "ansify/parameter_lists/promotion_warning.h"

#include <string>

struct DeclRecord;
struct EditedFile;

// Rewrites the count parameter lists of the header that ends at close with
// record's formals texts. Returns true on success, false (having edited
// nothing) when the identifier before the innermost list is not the
// function's name, nor a macro of the file that makes it.
bool rewrite_header_lists(EditedFile& file, const char* close, int count, const DeclRecord* record);

// Converts the definition of record in file, whose line starts at
// line_start, or leaves it as it is with a warning. With listing_types the
// parameters are written as the listing spells them; otherwise as the
// source's parameter declarations do, where they can be split with
// certainty. A parameter the promotions change is warned about, by its
// words or, when probed is given, by what the compiler said of it.
void convert_definition(EditedFile& file, const DeclRecord* record, const char* line_start,
                        bool listing_types = false, const ProbedPromotions* probed = nullptr);

// True when convert_definition would convert record's definition, whose
// line starts at line_start, with the list of its source or of the listing;
// false, silently and with nothing edited, when it would refuse.
bool definition_converts(EditedFile& file, const DeclRecord* record, const char* line_start);

// The parameter list that convert_definition would write into the leftmost
// list of record's definition from the source, whose line starts at
// line_start, into *text; false, silently and with nothing edited, when it
// would write the listing's or refuse.
bool own_parameter_text(EditedFile& file, const DeclRecord* record, const char* line_start,
                        std::string* text);
