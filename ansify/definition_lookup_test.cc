/*
 * Exercises connect_declarations on chains of hand-made records, checking which record each
 * declaration is linked to and the exact messages printed under the "ansify" prefix. Records go
 * into one shared table through file_record. Each chain runs from the last record filed, so the
 * order of the file_record calls decides which declaration starts the single extern search. Quiet
 * runs show which messages survive: notes do, while warnings and info lines do not.
 */
#include "ansify/definition_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "editing/file_selection.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/diagnostics.h"
#include "support/memory.h"
#include "support/paths.h"

namespace {

// Only proto_decl and proto_def are prototyped, only old_def and proto_def are definitions, and
// implicit_decl stands for a call of a function the file does not declare.
enum Kind { old_decl, proto_decl, implicit_decl, old_def, proto_def };

// The files and functions of every test here; each test names functions of
// its own.
Declarations& lookup_declarations() {
    // Never cleared, so the records of earlier tests stay filed; giving each test its own function
    // names keeps the chains apart.
    static Declarations declarations;
    return declarations;
}

// Files one record of function name; texts carry the file's line so that
// conflict lists show whose they are.
DeclRecord* file_record(const std::string& file, const std::string& name, int line, Kind kind,
                        bool is_static = false) {
    Declarations& declarations = lookup_declarations();
    DeclRecord* r = new DeclRecord{};
    r->file = find_source_file(declarations, file.c_str(), true);
    r->func = lookup_or_add(declarations.functions, name.c_str());
    r->line = line;
    std::string storage = is_static ? "static" : "extern";
    // Only prototyped kinds get "int a", so old texts read like "extern int share ();", which is
    // what conflict lines print.
    std::string params = kind == proto_decl || kind == proto_def ? "int a" : "";
    r->text = dup_string((storage + " int " + name + " (" + params + ");").c_str());
    r->is_definition = kind == old_def || kind == proto_def;
    r->is_prototyped = kind == proto_decl || kind == proto_def;
    r->is_implicit = kind == implicit_decl;
    r->is_static = is_static;
    // Filing puts r ahead of the records already filed for its name, which is why each chain runs
    // from the last one filed.
    file_decl(r);
    return r;
}

// Links the chain of name and returns what was printed.
std::string connect(const std::string& name, bool quiet = false) {
    set_quiet(quiet);
    open_diagnostics("ansify");
    // Paths under /lookup are shown relative to it, so /lookup/inc/p.h prints as inc/p.h.
    set_working_directory("/lookup");
    testing::internal::CaptureStderr();
    connect_declarations(lookup_or_add(lookup_declarations().functions, name.c_str()));
    set_quiet(false);
    return testing::internal::GetCapturedStderr();
}

// Treated as the library listing. A path that merely contains syscalls, as /lookup/syscalls/x.c in
// the conflict test, counts as an ordinary source.
const char syscalls[] = "/lib/cdrv/SYSCALLS.c";

TEST(DefinitionLookup, ExternDefinitionServesAllFiles) {
    DeclRecord* def = file_record("/lookup/a.c", "share", 10, old_def);
    DeclRecord* in_a = file_record("/lookup/a.c", "share", 2, old_decl);
    // The chain is in_b, in_a, def. The search starts from in_b, finds no definition in b.c, and
    // takes def as the only extern candidate, which then serves both declarations.
    DeclRecord* in_b = file_record("/lookup/b.c", "share", 3, old_decl);
    EXPECT_EQ(connect("share"), "");
    EXPECT_EQ(in_a->definition, def);
    EXPECT_EQ(in_b->definition, def);
    // Old-style definitions are converted from their own text.
    EXPECT_EQ(def->definition, nullptr);
}

TEST(DefinitionLookup, SameFileDefinitionWinsWithoutConflict) {
    // The chain runs from the last filed: the declaration in c.c comes
    // first, and c.c defines the name as well as d.c does.
    DeclRecord* in_d = file_record("/lookup/d.c", "prefer", 5, old_def);
    DeclRecord* def_c = file_record("/lookup/c.c", "prefer", 9, old_def);
    DeclRecord* other = file_record("/lookup/d.c", "prefer", 1, old_decl);
    // The chain is first, other, def_c, in_d. The search starts from first in c.c, finds def_c in
    // that same file and returns before d.c's definition is compared, so no conflict is reported
    // and other in d.c is linked to c.c's definition as well.
    DeclRecord* first = file_record("/lookup/c.c", "prefer", 1, old_decl);
    EXPECT_EQ(connect("prefer"), "");
    EXPECT_EQ(first->definition, def_c);
    EXPECT_EQ(other->definition, def_c);
    EXPECT_EQ(in_d->definition, nullptr);
}

TEST(DefinitionLookup, ConflictingDefinitions) {
    for (bool quiet : {false, true}) {
        std::string name = quiet ? "clash_quiet" : "clash";
        // The chain is e.c's implicit record, c.c's declaration, then the x.c, b.c and a.c
        // definitions. x.c becomes the candidate and b.c clashes with it, so both are listed, then
        // a.c. Being prototyped does not exempt b.c.
        file_record("/lookup/a.c", name, 4, old_def);
        file_record("/lookup/b.c", name, 7, proto_def);
        file_record("/lookup/syscalls/x.c", name, 8, old_def);
        DeclRecord* decl = file_record("/lookup/c.c", name, 2, old_decl);
        DeclRecord* implicit = file_record("/lookup/e.c", name, 3, implicit_decl);
        std::string expected = "ansify: conflicting extern definitions of '" + name + "'\n";
        if (!quiet) {
            expected += "ansify: declarations of '" + name + "' will not be converted\n" +
                        "ansify: conflict list for '" + name + "' follows:\n" +
                        "ansify:     syscalls/x.c(8): extern int " + name + " ();\n" +
                        "ansify:     b.c(7): extern int " + name + " (int a);\n" +
                        "ansify:     a.c(4): extern int " + name + " ();\n";
        }
        EXPECT_EQ(connect(name, quiet), expected);
        EXPECT_EQ(decl->definition, nullptr);
        // The implicit record shares the null result, since one search serves every extern
        // declaration of the name.
        EXPECT_EQ(implicit->definition, nullptr);
    }
}

TEST(DefinitionLookup, SourceDefinitionBeatsTheLibraryListing) {
    // Library listing first in the chain, then the source's definition...
    DeclRecord* source_def = file_record("/lookup/a.c", "lib_first", 3, old_def);
    file_record(syscalls, "lib_first", 1, proto_def);
    DeclRecord* decl = file_record("/lookup/b.c", "lib_first", 1, old_decl);
    // The chain is decl, listing, source_def: the listing becomes the candidate first and the
    // source definition replaces it.
    EXPECT_EQ(connect("lib_first"), "");
    EXPECT_EQ(decl->definition, source_def);

    // ...and the other way round.
    file_record(syscalls, "lib_last", 2, proto_def);
    source_def = file_record("/lookup/a.c", "lib_last", 3, old_def);
    decl = file_record("/lookup/b.c", "lib_last", 1, old_decl);
    // The chain is decl, source_def, listing: the listing comes second and is passed over.
    EXPECT_EQ(connect("lib_last"), "");
    EXPECT_EQ(decl->definition, source_def);
}

TEST(DefinitionLookup, LibraryListingSuppliesLibraryFunctions) {
    DeclRecord* decl = file_record("/lookup/a.c", "lib_only", 1, old_decl);
    DeclRecord* implicit = file_record("/lookup/b.c", "lib_only", 6, implicit_decl);
    DeclRecord* listed = file_record(syscalls, "lib_only", 40, proto_def);
    EXPECT_EQ(connect("lib_only"), "");
    EXPECT_EQ(decl->definition, listed);
    EXPECT_EQ(implicit->definition, listed);
    // The listing's prototyped record is linked to itself before the extern search, and that
    // search then serves the implicit record like the ordinary one.
    EXPECT_EQ(listed->definition, listed);
}

TEST(DefinitionLookup, PrototypeFallback) {
    for (bool quiet : {false, true}) {
        std::string name = quiet ? "proto_quiet" : "proto";
        DeclRecord* decl = file_record("/lookup/a.c", name, 1, old_decl);
        DeclRecord* proto = file_record("/lookup/inc/p.h", name, 12, proto_decl);
        std::string expected =
            quiet ? "" : "ansify: warning: using formals list from inc/p.h(12) for function `" +
                             name + "'\n";
        // No extern definition exists, so the first prototyped extern declaration supplies the
        // lists, with a warning that quiet suppresses.
        EXPECT_EQ(connect(name, quiet), expected);
        EXPECT_EQ(decl->definition, proto);
        EXPECT_EQ(proto->definition, proto);
    }
}

TEST(DefinitionLookup, MissingFromLibraryListing) {
    std::string header = std::string(system_include_dirs[0]) + "/lookup_test.h";
    DeclRecord* in_header = file_record(header, "missing", 30, old_decl);
    DeclRecord* in_source = file_record("/lookup/a.c", "missing", 2, old_decl);
    // The chain is in_source, in_header. The search is made for in_source, in a.c and outside the
    // system directory, so nothing is reported even though the header's declaration stays unserved
    // too.
    EXPECT_EQ(connect("missing"), "");  // the first declaration is in a source file
    EXPECT_EQ(in_header->definition, nullptr);
    EXPECT_EQ(in_source->definition, nullptr);

    in_header = file_record(header, "missing2", 31, old_decl);
    in_header->text[7] = 'c';  // "extern char missing2 ..." shows the text after "extern "
    in_header->text[8] = 'h';
    in_header->text[9] = 'r';
    EXPECT_EQ(connect("missing2"),
              std::string(header) + ":31: note: `chr missing2 (??\?);' used but missing from SYSCALLS\n");
    EXPECT_EQ(connect("missing2", true), "");
}

TEST(DefinitionLookup, StaticDeclarations) {
    // Three static declarations, no static definition in their file (only
    // one in another file, and an extern one in theirs).
    DeclRecord* elsewhere = file_record("/lookup/b.c", "stat", 9, old_def, true);
    // The chain is in_b, d3, d2, d1, a.c's extern definition, elsewhere. in_b finds elsewhere in
    // b.c. d3 finds no static definition in a.c and prints the one warning, and that failed search
    // is copied to d2 and d1 so they are not searched again.
    file_record("/lookup/a.c", "stat", 20, old_def);
    DeclRecord* d1 = file_record("/lookup/a.c", "stat", 1, old_decl, true);
    DeclRecord* d2 = file_record("/lookup/a.c", "stat", 2, old_decl, true);
    DeclRecord* d3 = file_record("/lookup/a.c", "stat", 3, old_decl, true);
    DeclRecord* in_b = file_record("/lookup/b.c", "stat", 1, old_decl, true);
    EXPECT_EQ(connect("stat"), "ansify: warning: no static definition for `stat' in file `a.c'\n");
    EXPECT_EQ(d1->definition, nullptr);
    EXPECT_EQ(d2->definition, nullptr);
    EXPECT_EQ(d3->definition, nullptr);
    EXPECT_EQ(in_b->definition, elsewhere);

    file_record("/lookup/a.c", "stat2", 5, old_def, true);
    file_record("/lookup/a.c", "stat2", 9, proto_def, true);
    DeclRecord* decl = file_record("/lookup/a.c", "stat2", 1, old_decl, true);
    // The note about several definitions survives quiet. A prototyped and an old static definition
    // are counted alike.
    EXPECT_EQ(connect("stat2", true), "ansify: multiple static defs of `stat2' in file `a.c'\n");
    EXPECT_EQ(decl->definition, nullptr);
    // A name that was never filed has an empty chain, so nothing is linked or printed.
    EXPECT_EQ(connect("stat3", true), "");  // a name without records

    file_record("/lookup/a.c", "stat4", 1, old_decl, true);
    // A lone static declaration warns that its definition is missing, and quiet silences that
    // warning.
    EXPECT_EQ(connect("stat4", true), "");
}

}  // namespace
