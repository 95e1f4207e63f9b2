// The functions whose prototypes knrify keeps because the meaning of the
// program depends on them: a call in the converted files passes an argument
// that the prototype converts (an int for a double or a long, an integer
// for a pointer), or a parameter's type is one the default argument
// promotions change (char, short, float), which callers without the
// prototype would pass promoted.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "listing/compile.h"

struct Declarations;
struct Options;

// The place that makes a function keep its prototype, and why.
struct KeptPrototype {
    std::string file;  // the name messages show
    int line = 0;
    std::string reason;  // completes "`f' keeps its prototype: "
};

// A call the compiler says relies on the prototype of function.
struct ReliedCall {
    std::string path;  // the file as the compiler names it
    int line = 0;
    std::string function;
};

// Reads one line of the compiler's diagnostics: true, with *call filled in,
// for "FILE:LINE:COLUMN: warning: passing argument N of 'f' ... due to
// prototype" (what -Wtraditional-conversion reports) and for an argument
// that "makes pointer from integer" or "makes integer from pointer".
bool parse_relied_call(std::string_view line, ReliedCall* call);

// True when the listing's declaration of one parameter ("short s;",
// "float x;", "unsigned char c;") gives it a type that the default argument
// promotions change: char, short, float or _Bool, neither pointer, array
// nor function.
bool is_promoted_declaration(std::string_view declaration);

class KeptPrototypes {
public:
    // Compiles every input file of options with its command (its own of
    // own_commands, or command), syntax only and with
    // -Wtraditional-conversion, and keeps each function one of its calls
    // relies on; then each function defined, in a file the run may convert,
    // with a parameter the promotions change.
    void find(const CompileCommand& command, const OwnCommands& own_commands,
              const Options& options, Declarations& declarations);

    // Keeps name's prototype for the reason at the place given, unless it
    // is kept already.
    void keep(const std::string& name, KeptPrototype why);

    // True when name keeps its prototype; the first time, warns (unless -q)
    // naming the function and the place that makes it keep it.
    bool keeps(const char* name);

private:
    std::unordered_map<std::string, KeptPrototype> kept_;
    std::unordered_set<std::string> warned_;
};
