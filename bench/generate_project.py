#!/usr/bin/env python3
"""Writes a C project for the ansify and knrify timings.

The project has FILES source files m000.c, m001.c, ... of FUNCS functions
each. Each source has a header (m000.h, ...) declaring the functions it
defines, and includes it together with the headers of the next NEIGHBOURS
files, whose functions it calls: function k of file i calls one of file
i+1+(k mod NEIGHBOURS). Every header includes types.h, which all files
share. So headers are shared between files, yet the work for one file stays
the same however many files the project has. With --style knr the
definitions are old-style and the headers hold `extern int f();`
declarations (input for ansify); with --style proto the same project is
written in prototype form (for knrify).

    generate_project.py --files 50 --style knr DIR
"""
import argparse
import os

# The shapes of the functions, in turn: return type, then the parameters as
# (type, name). Only types that keep their meaning in an old-style
# definition (no char, short or float, which would be promoted).
SHAPES = [
    ("int", [("int", "a"), ("long int", "b"), ("char *", "s")]),
    ("long", [("double", "x"), ("unsigned int", "n")]),
    ("double", [("int *", "p"), ("long unsigned int", "count"), ("const char *", "name")]),
    ("char *", [("struct node *", "list"), ("int", "depth")]),
]

# The arguments a body passes to a function of each shape; they use only the
# locals every body has.
CALL_ARGS = [
    "depth_ + 1, (long) depth_, buffer_",
    "(double) depth_ / 2.0, (unsigned int) depth_",
    "&depth_, (unsigned long) depth_, buffer_",
    "(struct node *) 0, depth_ + 1",
]

RETURN_OF = {
    "int": "return depth_ + (int) r_;",
    "long": "return (long) depth_ + (long) r_;",
    "double": "return (double) depth_ + (double) r_;",
    "char *": "return r_ ? buffer_ : buffer_ + 1;",
}


def name(file_index, func_index):
    return f"m{file_index}_f{func_index}"


def shape_of(file_index, func_index):
    return SHAPES[(file_index + func_index) % len(SHAPES)]


def param_list(params):
    return ", ".join(f"{t}{'' if t.endswith('*') else ' '}{n}" for t, n in params)


def declarator(ret, fname):
    return f"{ret}{'' if ret.endswith('*') else ' '}{fname}"


NEIGHBOURS = 3  # the files whose functions each file calls


def callee(i, k, files, funcs):
    """The file and function that function k of file i calls."""
    return (i + 1 + k % NEIGHBOURS) % files, (k + 1) % funcs


TYPES = "\n".join(["/* The types every file of the project shares. */",
                   "#ifndef TYPES_H", "#define TYPES_H", "",
                   "struct node { struct node *next; int value; };", "", "#endif", ""])


def header(i, funcs, style):
    guard = f"M{i:03d}_H"
    out = [f"/* The functions of module {i}. */",
           f"#ifndef {guard}", f"#define {guard}", "", '#include "types.h"', ""]
    for k in range(funcs):
        ret, params = shape_of(i, k)
        args = param_list(params) if style == "proto" else ""
        out.append(f"extern {declarator(ret, name(i, k))}({args});")
    out += ["", "#endif", ""]
    return "\n".join(out)


def definition(i, k, files, funcs, style):
    ret, params = shape_of(i, k)
    callee_file, callee_func = callee(i, k, files, funcs)
    callee_shape = SHAPES.index(shape_of(callee_file, callee_func))
    if style == "proto":
        head = [ret, f"{name(i, k)}({param_list(params)})"]
    else:
        head = [ret, f"{name(i, k)}({', '.join(n for _, n in params)})"]
        head += [f"     {t}{'' if t.endswith('*') else ' '}{n};" for t, n in params]
    uses = " + ".join(
        f"(int) ({n} != 0)" if t.endswith("*") else f"(int) {n}" for t, n in params)
    body = [
        "{",
        "    static char buffer_[16];",
        f"    int depth_ = {uses};",
        "    int r_ = buffer_[0];",
        "",
        "    if (depth_ < 3)",
        f"        r_ = (int) ({name(callee_file, callee_func)}({CALL_ARGS[callee_shape]}) != 0);",
        f"    {RETURN_OF[ret]}",
        "}",
        "",
    ]
    return "\n".join(head + body)


def source(i, files, funcs, style):
    included = sorted({i} | {(i + 1 + n) % files for n in range(NEIGHBOURS)})
    parts = [f"/* Module {i} of the generated project. */"]
    parts += [f'#include "m{j:03d}.h"' for j in included] + [""]
    parts += [definition(i, k, files, funcs, style) for k in range(funcs)]
    return "\n".join(parts)


def generate(directory, files, funcs, style):
    """Writes the project into directory; returns the names of the sources."""
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "types.h"), "w") as f:
        f.write(TYPES)
    names = []
    for i in range(files):
        names.append(f"m{i:03d}.c")
        with open(os.path.join(directory, names[-1]), "w") as f:
            f.write(source(i, files, funcs, style))
        with open(os.path.join(directory, f"m{i:03d}.h"), "w") as f:
            f.write(header(i, funcs, style))
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("directory")
    parser.add_argument("--files", type=int, default=50)
    parser.add_argument("--functions", type=int, default=100)
    parser.add_argument("--style", choices=["knr", "proto"], default="knr")
    args = parser.parse_args()
    generate(args.directory, args.files, args.functions, args.style)


if __name__ == "__main__":
    main()
