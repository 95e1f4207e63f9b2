#include "ansify/ansify_program.h"

#include <gtest/gtest.h>

#include "listing/records.h"

namespace {

TEST(AnsifyPlan, RecordsGoToTheirConversions) {
    struct Case {
        bool prototyped, implicit;
        bool definition;
        bool linked, global, first;
        AnsifyConversion conversion;
        bool globals_first;
    };
    const Case cases[] = {
        {1, 0, 1, true, true, true, AnsifyConversion::none, true},
        {0, 0, 1, false, true, true, AnsifyConversion::definition, true},
        {0, 0, 1, false, false, true, AnsifyConversion::definition, false},
        {0, 0, 1, false, true, false, AnsifyConversion::definition, false},
        {0, 0, 0, false, false, false, AnsifyConversion::none, false},
        {0, 1, 0, true, false, false, AnsifyConversion::local_insertion, false},
        {0, 0, 0, true, false, false, AnsifyConversion::declaration, false},
    };
    DeclRecord supplier{};
    AnsifySettings settings;
    for (const Case& c : cases) {
        DeclRecord record{};
        record.is_prototyped = c.prototyped;
        record.is_implicit = c.implicit;
        record.is_definition = c.definition;
        record.definition = c.linked ? &supplier : nullptr;
        settings.global = c.global;
        AnsifyPlan plan = plan_conversion(&record, c.first, settings);
        EXPECT_EQ(plan.conversion, c.conversion);
        EXPECT_EQ(plan.insert_globals_first, c.globals_first);
    }
}

}  // namespace
