// Where the empty parameter lists of pointers to functions stand ("double
// (*fun)();"), and the texts the probes of their types compile: every list
// given a list of the probe's choice. Under C23 an empty list means no
// parameters, so the functions stored in such a pointer and the calls
// through it no longer compile.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ansify/parameter_lists/definition_header.h"
#include "listing/compile.h"

struct Declarations;
struct DeclRecord;
struct EditedFile;
struct Options;

// A declarator "(*name)()" of a clean copy: where its empty list stands.
struct EmptyPointerList {
    std::string name;
    size_t open;   // offset of its '('
    size_t close;  // offset of its ')'
    int line;
    // Declared by a typedef: its pointers are variables of other names.
    bool in_typedef = false;
    // The old-style definition whose conversion writes the list, from its
    // listing: the list of one of its parameters, or of what it returns.
    DeclRecord* definition = nullptr;
    int returned = 0;  // the returned list's place among the definition's lists; 0: a parameter's
};

// The declarators "(*name)()" of the clean copy [begin, end), in order.
std::vector<EmptyPointerList> empty_pointer_lists(const char* begin, const char* end);

// The list of the pointer to functions name in listed (a listed parameter,
// "int (*cmp) (char *, char *)"), between its parentheses; empty when it is
// not there or the listing does not know it.
std::string listed_pointer_list(std::string_view listed, std::string_view name);

// An old-style definition of a source, whose conversion moves its
// parameter declarations into its header.
struct OldDefinition {
    DeclRecord* record;
    size_t names_open, names_close;  // its identifier list
    size_t close, body_open;         // the declarations stand between them
    HeaderLists header;
    // The list its conversion writes from the source; empty when it writes
    // the listing's or refuses.
    std::string list;
};

// A declaration without a prototype of a function with an old-style
// definition: the probes write it in prototype form when some of the
// definition's pointers are probed or the promotions change a parameter's
// type, so that the calls that see it pass what they store.
struct OldDeclaration {
    const DeclRecord* definition;
    std::vector<std::pair<size_t, size_t>> lists;  // its lists' '(' and ')', leftmost first
};

// A pointer's empty list among those of all the run's sources.
struct PointerList {
    EmptyPointerList list;
    size_t source;  // the source whose text holds it
};

// A file of the run as the probes write it: a source, or a header of the
// run, which is compiled only in the sources that include it.
struct ProbedSource {
    std::unique_ptr<EditedFile> file;
    const CompileCommand* compile;  // null for a header
    std::string real;               // its real name, by which sources include it
    // The headers of the run a source includes by quoted names, and those
    // they include: the probe compiles their texts in its place.
    std::vector<size_t> headers;
    std::vector<size_t> lists;  // the run's lists its text holds
    std::vector<OldDefinition> definitions;
    // Per definition: written in prototype form, since its parameter
    // declarations hold a list, or a type the promotions change.
    std::vector<bool> prototyped;
    std::vector<OldDeclaration> declarations;
};

// The sources of the run and every list they hold.
struct PointerRun {
    std::vector<ProbedSource> sources;
    std::vector<PointerList> lists;
};

// Adds to run each input file of options that it may edit, with its own
// command of own_commands or compile, and each header of the listings that
// it may edit, with their old-style definitions and declarations and their
// lists: their declarators "(*name)()" and the empty lists of the pointers
// their old-style definitions return.
void read_sources(Declarations& declarations, const Options& options,
                  const CompileCommand& compile, const OwnCommands& own_commands,
                  PointerRun& run);

// The text of source's file, and of each header of the run it includes in
// its place, with each list of run that they hold given texts[i] (none when
// it is empty), their old-style definitions that hold a list among their
// parameters and their declarations of old-style definitions with lists
// written in prototype form, their lines reported under their names.
std::string with_lists(const PointerRun& run, const ProbedSource& source,
                       const std::vector<std::string>& texts);

// The files whose texts the probe of run's source numbered s compiles: the
// source, then its headers.
std::vector<size_t> probed_files(const PointerRun& run, size_t s);

// The lists of run that the probe of its source numbered s writes: those
// its files hold, and those of the definitions whose declarations they hold.
std::vector<size_t> written_lists(const PointerRun& run, size_t s);

// Makes the listing of definition give parameters for the pointer of list,
// one of its parameters or what it returns: its conversion, and that of its
// declarations, write the listed lists.
void fill_listed_list(DeclRecord* definition, const EmptyPointerList& list,
                      const std::string& parameters);
