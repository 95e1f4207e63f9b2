/*
 * Checks whether pin_unknown_lists makes a function's types before and after a conversion agree
 * under same_declared_type. The old text is read with old-side rules and the new text with the
 * lists the run wrote.
 */
#include "check/unknown_lists.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* title;
    const char* old_text;
    const char* new_text;
    bool definition;
    bool empties;                    // knrify
    std::vector<WrittenList> written;  // by the pointer probe
    // The answer expected from same_declared_type.
    bool agree;
};

TEST(UnknownLists, NestedListsMatchOnlyWhatTheConversionMeant) {
    const Case cases[] = {
        {"the function's own list is filled", "extern int f (/* ??? */)",
         "extern int f (int (*fp) (double), int v)", false, false, {}, true},
        {"knrify empties the function's own list", "extern int f (int (*fp) (double))",
         "extern int f (/* ??? */)", false, true, {}, true},
        {"a parameter's pointer list stays without a prototype",
         "extern int f (int (*fp) (/* ??? */), int v)", "extern int f (int (*fp) (/* ??? */), int v)",
         true, false, {}, true},
        {"ansify never gives a pointer types the probe did not find",
         "extern int f (int (*fp) (/* ??? */), int v)", "extern int f (int (*fp) (char), int v)", true,
         false, {}, false},
        {"the probe's list for the pointer", "extern int f (int (*fp) (/* ??? */), int v)",
         "extern int f (int (*fp) (char *, int), int v)", true, false, {{"fp", "char*,int"}}, true},
        {"the probe's list belongs to its pointer", "extern int f (int (*fp) (/* ??? */), int v)",
         "extern int f (int (*fp) (char *, int), int v)", true, false, {{"gp", "char*,int"}}, false},
        {"ansify never empties a pointer's list", "extern int f (int (*fp) (double))",
         "extern int f (int (*fp) (/* ??? */))", true, false, {}, false},
        {"knrify empties a list the promotions leave alone", "extern int f (int (*fp) (double, int *))",
         "extern int f (int (*fp) (/* ??? */))", true, true, {}, true},
        {"knrify's emptied list of a float is another type", "extern int f (float (*fp) (float))",
         "extern int f (float (*fp) (/* ??? */))", true, true, {}, false},
        {"knrify never gives a pointer types", "extern int f (int (*fp) (/* ??? */))",
         "extern int f (int (*fp) (double))", true, true, {}, false},
        {"a returned pointer's list in a definition",
         "extern int (*getf (int k)) (/* ??? */)", "extern int (*getf (int k)) (double)", true, false,
         {}, false},
        {"a declaration's returned pointer filled from its definition",
         "extern int (*getf (/* ??? */)) (/* ??? */)", "extern int (*getf (int k)) (double)", false,
         false, {}, true},
        {"knrify empties a returned pointer's list", "extern double (*getf (int k)) (double)",
         "extern double (*getf (int k)) (/* ??? */)", true, true, {}, true},
        {"a list nested two deep", "extern int f (int (*(*fp) (int)) (/* ??? */))",
         "extern int f (int (*(*fp) (int)) (long))", true, false, {}, false},
    };
    // Where empties is set, an old list naming float keeps its prototype, because promotes finds
    // the word. The emptied new list then pins to "()" and the two sides differ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The old side carries no written lists, since those are lists the conversion wrote into
        // the new text.
        ListRules old_rules{true, c.empties, {}};
        ListRules new_rules{false, c.empties, c.written};
        // The function is getf when the old text contains getf, and f otherwise.
        std::string function = std::string(c.old_text).find("getf") != std::string::npos ? "getf" : "f";
        EXPECT_EQ(same_declared_type(function,
                                     pin_unknown_lists(function, c.old_text, c.definition, old_rules),
                                     pin_unknown_lists(function, c.new_text, c.definition, new_rules)),
                  c.agree);
    }
}

}  // namespace
