// Functions used as values: passed, stored or returned rather than called.
// A call through the pointer that receives one passes whatever the
// pointer's type says, which is the promoted type when it has no prototype:
// the check finds such places from the compiler's diagnostics and from the
// calls it lists without a prototype.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The name of the function whose value the expression at column (as the
// compiler counts it) of line stores or passes: "cb" in "apply(cb, 2.5)",
// "g = &cb" (the compiler's caret at the '=') or "{ \"x\", cb }"; empty
// when the caret is at no identifier, or at one that is called there.
std::string function_at_caret(std::string_view line, int column);

// True when function stands on line as a value: a whole identifier that is
// neither called nor a member selected by '.' or "->".
bool used_as_value(std::string_view line, std::string_view function);

// The names of the functions whose calls on line take function as an
// argument ("apply" in "r = apply(cb, 2.5);"), each once.
std::vector<std::string> callees_passed(std::string_view line, std::string_view function);

// True when function stands on line as an operand of a conditional
// expression ("flag ? add : sub"): the compiler types the result from both
// operands, and when their types differ it is no function type at all, so
// no diagnostic tells whether the pointer it goes to fits.
bool chosen_by_conditional(std::string_view line, std::string_view function);

// True when function stands on line as a value that a cast converts
// ("(int (*)()) cb", "(void *) &cb"): the compiler takes the cast's word
// for the type and says nothing of the function's.
bool converted_by_cast(std::string_view line, std::string_view function);
