// Which parameter lists without a prototype may match any list when the
// check compares a function's types before and after a conversion. A
// function's own list may: old-style declarations get their lists, and
// knrify empties them. A list nested in a pointer declarator (a parameter's,
// or the returned pointer's) matches only a list without a prototype too,
// unless the conversion meant the change: ansify's lists for pointers
// declared "(*name)()", found from the functions stored in them; a
// declaration's returned pointer filled in from its definition; knrify's
// emptied lists of types the default promotions leave alone.
#pragma once

#include <string>
#include <vector>

#include "check/declared_types.h"

struct EditedFile;

// A parameter list a conversion wrote into a pointer declarator
// "(*name)()": the pointer's name and the list (two lists are one when
// their tokens are).
struct WrittenList {
    std::string name;
    std::string list;
};

// The lists that edits of file, which belong to no function, write into
// the empty lists of pointer declarators "(*name)()".
std::vector<WrittenList> written_pointer_lists(const EditedFile& file);

// How the lists of one side of the comparison are read.
struct ListRules {
    bool old_text = false;  // the types before the conversion
    bool empties = false;   // the run takes prototypes away (knrify)
    // The lists ansify wrote (the new text) or filled into the listing of
    // an old-style definition (both): they match any list. A returned
    // pointer's list goes by its function's name.
    std::vector<WrittenList> written;
};

// The canonical declarator text of function with each nested list without
// a prototype that must match only such a list written "()", which no
// listing writes, and each nested list the conversion meant to change
// written "(/* ??? */)", which matches any.
std::string pin_unknown_lists(const std::string& function, const std::string& text,
                              bool definition, const ListRules& rules);

// pin_unknown_lists applied to every text of types.
TextTypes pin_unknown_lists(const TextTypes& types, const ListRules& rules);
