// The new header's parameter list as a maintainer would write it: the
// parameters on one line, or, when any has a comment of its own, one
// parameter to a line, aligned under the first, each followed by its
// comments. A parameter's comments are those beside its name in the
// identifier list and those beside or above its declaration.
#pragma once

#include <string>
#include <vector>

#include "ansify/parameter_lists/source_parameters.h"

struct EditedFile;

// The comments that go with the parameters, and the stretches among the
// declarations they leave.
struct ParameterComments {
    std::vector<std::string> of;  // per parameter: its comments, one blank apart
    std::vector<Span> moved;      // where those among the declarations stood
};

// The comments of the parameters that parameters derived for the
// definition whose identifier list is names and whose declarations are
// [close + 1, body_open). A comment goes with the declarator before it on
// its line, unless a comma stands between them; otherwise with the next
// declarator. Those on the header's line and those after the last
// declaration stay where they are. Gives up when a literal stands there
// outside the declarations.
ParameterComments gather_parameter_comments(EditedFile& file, const ParamList& names,
                                            const char* close, const char* body_open,
                                            const SourceParameters& parameters);

// What goes between the '(' of the identifier list at names and its ')',
// and what follows the ')'.
struct LaidOutList {
    std::string inside;
    std::string after_close;  // the last parameter's comments, after a blank
};

// The list of parameters: on one line when no parameter has a comment,
// otherwise one parameter to a line, each line after the first indented,
// with tabs where the file indents with tabs, to the column after the '('
// once the line has gained shift characters in front of it.
LaidOutList lay_out_parameters(EditedFile& file, const ParamList& names,
                               const SourceParameters& parameters,
                               const ParameterComments& comments, size_t shift);
