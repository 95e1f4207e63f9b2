/*
 * Checks plan_conversion against a table of record kinds and -g/-l settings, with one expected
 * plan per row.
 */
#include "ansify/ansify_program.h"

#include <gtest/gtest.h>

#include "listing/records.h"

namespace {

TEST(AnsifyPlan, RecordsGoToTheirConversions) {
    // Rows give prototyped, implicit, definition, linked, -g, -l and first definition, then the
    // expected conversion and insertion flags.
    struct Case {
        bool prototyped, implicit;
        bool definition;
        bool linked, global, local, first;
        AnsifyConversion conversion;
        bool globals_first, in_body;
    };
    const Case cases[] = {
        {1, 0, 1, true, true, false, true, AnsifyConversion::none, true, false},
        {0, 0, 1, false, true, false, true, AnsifyConversion::definition, true, false},
        {0, 0, 1, false, false, false, true, AnsifyConversion::definition, false, false},
        {0, 0, 1, false, true, false, false, AnsifyConversion::definition, false, false},
        {0, 0, 0, false, false, false, false, AnsifyConversion::none, false, false},
        {0, 1, 0, true, false, false, false, AnsifyConversion::implicit_call, false, false},
        {0, 0, 0, true, false, false, false, AnsifyConversion::declaration, false, false},
        // -l: the tags go before the first definition, the declarations
        // into every definition's body, prototyped ones included.
        {0, 0, 1, false, false, true, true, AnsifyConversion::definition, true, true},
        {1, 0, 1, true, false, true, false, AnsifyConversion::none, false, true},
        {0, 1, 0, true, false, true, false, AnsifyConversion::implicit_call, false, false},
    };
    // Serves only as a link target: plan_conversion only tests whether the record's definition is
    // null.
    DeclRecord supplier{};
    // Reused across rows with headers left false, so only -g and -l can make the first definition
    // take the insertions.
    AnsifySettings settings;
    for (const Case& c : cases) {
        DeclRecord record{};
        record.is_prototyped = c.prototyped;
        record.is_implicit = c.implicit;
        record.is_definition = c.definition;
        // An unlinked, undefined, unprototyped record gets conversion none, as the fifth row
        // expects.
        record.definition = c.linked ? &supplier : nullptr;
        settings.global = c.global;
        settings.local = c.local;
        AnsifyPlan plan = plan_conversion(&record, c.first, settings);
        EXPECT_EQ(plan.conversion, c.conversion);
        EXPECT_EQ(plan.insert_globals_first, c.globals_first);
        EXPECT_EQ(plan.declare_in_body, c.in_body);
    }
}

}  // namespace
