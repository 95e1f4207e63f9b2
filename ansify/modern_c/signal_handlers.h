// Signal handlers written without their parameter. An old-style handler
// "onintr() { ... }" passed to signal() converts to "void onintr(void)",
// which is still not the "void (*)(int)" that signal() takes: GCC 14 and
// C23 reject the call. A function without parameters that the run makes
// void, and that the run's sources pass to signal() (or store in a
// sa_handler), gets the int its uses give it: "void onintr(int sig)". A
// direct call of it then passes too few arguments, and the check holds the
// handler back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/declared_types.h"

struct Declarations;
struct Options;

// The functions that clean_text, a clean copy of a source, installs as
// signal handlers: the last argument of a call of signal, sigset,
// bsd_signal or sysv_signal, and what a sa_handler member is given, when
// that is a bare name (or its address); each once, in order.
std::vector<std::string> installed_handlers(std::string_view clean_text);

// Gives each handler that the input files of options install an int
// parameter, named so that nothing in its file has that name, when its
// definition is old-style, has no parameters and is made void: its
// definition's record lists the parameter from here on, and its conversion
// and those of its declarations write it.
void add_handler_parameters(Declarations& declarations, const Options& options,
                            const VoidReturns& made_void);
