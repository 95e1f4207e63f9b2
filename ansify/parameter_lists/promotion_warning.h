// The warning about parameters that an old-style definition received
// promoted: as a prototype the definition receives them as declared, and a
// caller compiled without the prototype still passes the promoted type.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "listing/compile.h"

struct DeclRecord;
struct Declarations;
struct EditedFile;
struct Options;

// What the compiler said of the parameters of old-style definitions whose
// types their words alone do not settle (a typedef from a header): by
// definition, for each listed parameter, the type the promotions make of
// it, or empty.
using ProbedPromotions = std::unordered_map<const DeclRecord*, std::vector<std::string>>;

// Asks the compiler (with the file's own command of own_commands, or
// compile), once for each file the run may convert that needs it, about the
// parameters of its old-style definitions that are made of words and name a
// type outside the declaration.
ProbedPromotions probe_promotions(Declarations& declarations, const Options& options,
                                  const CompileCommand& compile, const OwnCommands& own_commands);

// Keeps a warning, said (unless -q) when the conversion stands, for each
// parameter of record's definition whose type the default argument
// promotions change, by its keywords or, for a type name, by what the
// compiler said in probed, when it is given.
void warn_of_promoted_parameters(EditedFile& file, const DeclRecord* record,
                                 const ProbedPromotions* probed);

// True when a listed parameter of the definition record has a type that the
// default argument promotions change by its keywords ("float x").
bool has_promoted_parameter(const DeclRecord* record);
