// The warning about parameters that an old-style definition received
// promoted: as a prototype the definition receives them as declared, and a
// caller compiled without the prototype still passes the promoted type.
#pragma once

#include <string>

struct DeclRecord;
struct EditedFile;

// The type the default argument promotions make of the listed parameter
// text ("char c" gives "int", "float x" "double"), typedef names of file
// resolved; empty when they leave it as it is.
std::string promoted_type(const EditedFile& file, const std::string& parameter);

// Warns (unless -q) once for each parameter of record's definition whose
// type the default argument promotions change.
void warn_of_promoted_parameters(EditedFile& file, const DeclRecord* record);
