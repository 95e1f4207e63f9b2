#!/usr/bin/env python3
"""Writes an old-style C project with what today's compilers reject.

Each of the FILES sources m000.c, m001.c, ... holds FUNCS groups of
functions. Each group has:
- a function without a return type that returns nothing (it becomes void);
- a function with a narrow (float) parameter, stored in a pointer declared
  with () and called through it with a double;
- a variable with an implicit int;
- a call of a library function (strlen) and of a function of the next file,
  both undeclared (-g declares them).
Nothing in it is held back by the check, so the compiles a run starts per
file are the ones it needs.

    generate_modern_project.py --files 12 --functions 20 DIR
"""
import argparse
import os


def group(f, k, files):
    other = f"m{(f + 1) % files:03d}_show{k}"
    return f"""
static count{k};

m{f:03d}_show{k}(n) int n;
{{
    count{k} += n;
    if (n < 0)
        return;
    count{k}++;
}}

int m{f:03d}_half{k}(x) float x; {{ return (int) (x * 2); }}

int (*m{f:03d}_hook{k})();

int m{f:03d}_use{k}(s) char *s;
{{
    m{f:03d}_hook{k} = m{f:03d}_half{k};
    {other}((int) strlen(s));
    return (*m{f:03d}_hook{k})(2.5) + count{k};
}}
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("directory")
    parser.add_argument("--files", type=int, default=12)
    parser.add_argument("--functions", type=int, default=20)
    args = parser.parse_args()
    os.makedirs(args.directory, exist_ok=True)
    for f in range(args.files):
        with open(os.path.join(args.directory, f"m{f:03d}.c"), "w") as out:
            out.write("#include <stdio.h>\n")
            for k in range(args.functions):
                out.write(group(f, k, args.files))


if __name__ == "__main__":
    main()
