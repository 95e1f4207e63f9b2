#!/usr/bin/env python3
"""Writes a random, valid C program in the old (K&R) style, or its twin in
prototype form, for the differential test of ansify and knrify.

    generate.py --seed S [--out DIR] [--proto]

The program is prog.c, sometimes with a companion prog.h, and sometimes a
second source use.c that calls some of prog.c's functions without declaring
them (its twin declares them with prototypes); their types and globals then
live in types.h. Both styles come from one model, so the twin differs from
the old-style program only in how functions are declared and defined. Functions with a narrow parameter (char,
short, float and their variants) change meaning when their old-style
definition becomes a prototype; generate() returns their names so the runner
can treat them apart.
"""
import argparse
import os
import random

# A parameter type: declarator template ('{}' stands for the name), argument
# expressions of exactly that type (after the default promotions), and an
# expression that folds the parameter into a long.
PARAM_TYPES = [
    ('int {}', ['3', 'g_int', '-7'], '{}'),
    ('long {}', ['40L', 'g_long'], '{}'),
    ('unsigned {}', ['5u', '(unsigned)g_int'], '(long){}'),
    ('unsigned long {}', ['9UL'], '(long){}'),
    ('double {}', ['2.5', 'g_dbl'], '(long){}'),
    ('const double {}', ['0.25'], '(long)({} * 8)'),
    ('const int {}', ['11'], '{}'),
    ('int *{}', ['&g_int', 'g_arr'], '*{}'),
    ('int **{}', ['&g_pint'], '**{}'),
    ('const char *{}', ['"abc"', 'g_buf'], '{}[0]'),
    ('char *{}', ['g_buf'], '{}[1]'),
    ('void *{}', ['(void *)g_buf'], '({} != 0)'),
    ('volatile int *{}', ['&g_vint'], '*{}'),
    ('struct S1 *{}', ['&g_s1'], '{}->a'),
    ('struct S1 {}', ['g_s1'], '{}.b'),
    ('union U1 *{}', ['&g_u1'], '{}->i'),
    ('union U1 {}', ['g_u1'], '(long){}.d'),
    ('enum E1 {}', ['E1_B', 'g_e1'], '{}'),
    ('uint_t {}', ['7u'], '{}'),
    ('str_t {}', ['g_buf'], '*{}'),
    ('S1_t *{}', ['&g_s1'], '{}->b'),
    ('int {}[8]', ['g_arr'], '{}[2]'),
    ('int {}[][4]', ['g_mat'], '{}[1][2]'),
    ('char *{}[]', ['g_strs'], '{}[0][0]'),
    ('int (*{})()', ['cb_int', '(int (*)())0'], '({0} ? {0}(3) : 0)'),
    ('double (*{})()', ['cb_dbl'], '(long){}(1.5)'),
    ('handler_t {}', ['cb_int'], '{}(4)'),
    # A prototype in a pointer declarator converts the argument of a call
    # through it: knrify must keep it.
    ('double (*{})(double)', ['cb_dbl'], '(long){}(3)'),
]

# Narrow types: an old-style definition receives them promoted, a prototype
# does not, so converting such a definition changes the program.
NARROW_TYPES = [
    ('char {}', ["'x'", 'g_char'], '{}'),
    ('short {}', ['(short)300'], '{}'),
    ('float {}', ['1.5f', 'g_flt'], '(long)({} * 2)'),
    ('unsigned char {}', ['(unsigned char)200'], '{}'),
    ('unsigned short {}', ['(unsigned short)60000'], '{}'),
    ('signed char {}', ['(signed char)-3'], '{}'),
    ('small_t {}', ['(small_t)2'], '{}'),
]

# A return type: declarator template, the statement that returns (None for
# void), and how a caller folds a call of it into a long ('{}' is the call).
RETURN_TYPES = [
    ('int {}', 'return (int)acc;', '{}'),
    ('long {}', 'return acc;', '{}'),
    ('unsigned {}', 'return (unsigned)acc;', '(long){}'),
    ('double {}', 'return (double)acc / 3;', '(long){}'),
    ('float {}', 'return (float)acc;', '(long){}'),
    ('char {}', 'return (char)acc;', '{}'),
    ('short {}', 'return (short)acc;', '{}'),
    ('void {}', None, None),
    ('char *{}', 'return g_buf + (acc & 7);', '({} != 0)'),
    ('str_t {}', 'return g_buf;', '*{}'),
    ('struct S1 *{}', 'return &g_s1;', '{}->a'),
    ('struct S1 {}', 'r.a = (int)acc; r.b = acc; return r;', '{}.b'),
    ('enum E1 {}', 'return (enum E1)(acc & 1);', '{}'),
    ('int (*{})()', 'return acc ? cb_int : 0;', '({} != 0)'),
    ('double (*{})()', 'return cb_dbl;', '(long){}(2.0)'),
    ('double (*{})(double)', 'return cb_dbl;', '(long){}(5)'),
]

TYPES = '''\
struct S1 { int a; long b; int (*fp)(); };
union U1 { int i; double d; };
enum E1 { E1_A, E1_B, E1_C };
typedef struct S1 S1_t;
typedef unsigned int uint_t;
typedef char *str_t;
typedef short small_t;
typedef int (*handler_t)();
typedef float real_t;
'''

# The patterns drawn from a stream of their own (see render), so that the
# programs of the other streams stay as they were: a float parameter
# through a header's typedef, for a function use.c calls without a
# declaration; prototyped function pointers whose calls convert nothing,
# which knrify may empty.
REAL_PARAM = ('real_t {}', ['1.5f', 'g_flt'], '(long)({} * 2)')
PLAIN_POINTER_PARAM = ('double (*{})(double)', ['cb_dbl'], '(long){}(2.5)')
PLAIN_POINTER_RETURN = ('double (*{})(double)', 'return cb_dbl;', '(long){}(0.5)')
# A callback with a narrow parameter stored in a pointer declared without a
# prototype and called through it with a double, drawn from a stream of its
# own: converted alone, the callback would read a float where the call
# passes a double. FLOAT_LIST is empty in the old style and "float" in the
# twin, whose pointer has the prototype.
NARROW_POINTER_PARAM = ('int (*{})(FLOAT_LIST)', ['cb_flt'], '(long)(*{})(2.5)')
NARROW_POINTER_NAME = 'half'

GLOBALS = ['int g_int', 'long g_long', 'double g_dbl', 'float g_flt', 'char g_char',
           'int g_arr[8]', 'int g_mat[3][4]', 'char g_buf[16]', 'volatile int g_vint',
           'struct S1 g_s1', 'union U1 g_u1', 'enum E1 g_e1', 'int *g_pint',
           'char *g_strs[4]']

PARAM_NAMES = ['a', 'b', 'c', 'n', 'p', 'q', 'x', 'y', 'len', 'buf', 'fn', 'cnt']


class Function:
    def __init__(self, name, ret, params, static):
        self.name, self.ret, self.params, self.static = name, ret, params, static
        self.narrow = False
        self.implicit = False  # void, written old-style without a return type
        self.body = []

    def declarator(self, inside):
        return self.ret[0].format(self.name + '(' + inside + ')')

    def storage(self):
        return 'static ' if self.static else ''


def add_own_patterns(functions, own):
    """Gives functions the patterns of the stream own: prototyped pointers
    whose calls convert nothing, and the callees of use.c (non-static,
    returning int), one with a real_t parameter. Returns those callees."""
    for f in functions:
        if own.random() < 0.15:
            used = {n for n, _ in f.params}
            f.params.append((own.choice([n for n in PARAM_NAMES if n not in used]),
                             PLAIN_POINTER_PARAM))
        if f.ret[0] == 'int {}' and own.random() < 0.1:
            f.ret = PLAIN_POINTER_RETURN
    # use.c sees no static callback.
    callable = [f for f in functions if not f.static and f.ret[0] == 'int {}' and
                all(outside_arguments(t) for _, t in f.params)]
    if not callable or own.random() < 0.6:
        return []
    callees = own.sample(callable, min(len(callable), own.randint(1, 3)))
    used = {n for n, _ in callees[0].params}
    callees[0].params.append(('r' if 'r' not in used else 'rr', REAL_PARAM))
    callees[0].narrow = True
    return callees


def outside_arguments(param_type):
    """The arguments of a parameter type that a file other than prog.c can
    pass: those that name no static callback."""
    return [a for a in param_type[1] if 'cb_' not in a]


def add_narrow_pointer(functions, stored):
    """Gives one function, now and then, a parameter that stores the narrow
    callback cb_flt; True when it did."""
    if stored.random() >= 0.3:
        return False
    f = stored.choice(functions)
    f.params.append((NARROW_POINTER_NAME, NARROW_POINTER_PARAM))
    return True


def make_model(rng, extra, own, stored):
    count = rng.randint(3, 8)
    functions = []
    for i in range(count):
        params = []
        for name in rng.sample(PARAM_NAMES, rng.randint(0, 5)):
            params.append((name, rng.choice(PARAM_TYPES)))
        functions.append(Function('f%d' % i, rng.choice(RETURN_TYPES), params,
                                  rng.random() < 0.3))
    narrow = rng.random() < 0.3
    if narrow:
        for f in rng.sample(functions, rng.randint(1, 2)):
            used = {n for n, _ in f.params}
            name = rng.choice([n for n in PARAM_NAMES if n not in used])
            f.params.insert(rng.randint(0, len(f.params)), (name, rng.choice(NARROW_TYPES)))
            f.narrow = True
    stores_narrow = add_narrow_pointer(functions, stored)
    callees = add_own_patterns(functions, own)
    for f in functions:
        f.implicit = f.ret[1] is None and extra.random() < 0.5
        body = ['long acc = %d;' % rng.randint(0, 99)]
        if extra.random() < 0.2:
            body += ['register IMPLICIT_INT k = %d;' % extra.randint(1, 9), 'acc += k;']
        if extra.random() < 0.2:
            body.append('g_cnt += acc & 1;')
        if f.ret[0] == 'struct S1 {}':
            body.append('struct S1 r;')
        for name, t in f.params:
            body.append('acc += %s;' % t[2].format(name))
        for callee in rng.sample(functions, rng.randint(0, 2)):
            args = call_arguments(rng, own, callee)
            call = '%s(%s)' % (callee.name, args)
            body.append(call + ';' if callee.ret[2] is None
                        else 'acc += %s;' % callee.ret[2].format(call))
        if rng.random() < 0.3:
            body.append('acc += vsum(2, (long)acc, 5L);')
        if rng.random() < 0.3:
            body.append('while (acc > 1000)\n        acc /= 3;')
        if f.ret[1]:
            body.append(f.ret[1])
        elif extra.random() < 0.3:
            body.append('return;')
        f.body = body
    return functions, callees, stores_narrow


def call_arguments(rng, own, callee):
    """The arguments of a call of callee: those of the own stream's
    patterns drawn from it, the others from rng."""
    own_types = (REAL_PARAM, PLAIN_POINTER_PARAM, NARROW_POINTER_PARAM)
    return ', '.join((own if t in own_types else rng).choice(t[1]) for _, t in callee.params)


def knr_declaration(rng, f):
    inside = ''
    if f.params and rng.random() < 0.2:
        inside = '/* ' + ', '.join(t[0].format(n) for n, t in f.params) + ' */'
    if f.implicit:
        return (f.storage() or ('extern ' if len(f.name) % 2 else '')) + f.name + '(' + inside + ');'
    return f.storage() + f.declarator(inside) + ';'


def knr_definition(rng, f):
    names = [n for n, _ in f.params]
    if len(names) > 1 and rng.random() < 0.2:
        at = rng.randrange(1, len(names))
        names[at] = '/* then */ ' + names[at]
    header = f.declarator(', '.join(names))
    if '(*' not in f.ret[0] and rng.random() < 0.5:
        prefix = f.ret[0].replace(' {}', '').replace('{}', '')
        header = prefix + '\n' + f.name + '(' + ', '.join(names) + ')'
    if (rng.random() < 0.15 and f.ret[0] == 'int {}') or f.implicit:
        header = f.name + '(' + ', '.join(names) + ')'   # implicit int
    lines = [f.storage() + header]
    indent = rng.choice(['    ', '\t', ''])
    params = list(f.params)
    if rng.random() < 0.3:
        rng.shuffle(params)
    for name, t in params:
        decl = t[0].format(name)
        if t[0] == 'int {}':
            choice = rng.random()
            if choice < 0.25:
                continue  # left to default to int
            if choice < 0.5:
                decl = 'register ' + decl
        if rng.random() < 0.1:
            other = rng.choice(PARAM_TYPES)[0].format(name)
            lines += ['#ifdef NEVER_DEFINED_%s' % name.upper(), indent + other + ';',
                      '#else', indent + decl + ';', '#endif']
            continue
        comment = rng.choice(['', '', '', ' /* %s */' % name, ' // %s' % name])
        lines.append(indent + decl + ';' + comment)
    if rng.random() < 0.1:
        lines.append('/* body follows */')
    return lines


def proto_definition(f):
    inside = ', '.join(t[0].format(n) for n, t in f.params) or 'void'
    return [f.storage() + f.declarator(inside)]


def proto_declaration(f):
    inside = ', '.join(t[0].format(n) for n, t in f.params) or 'void'
    return f.storage() + f.declarator(inside) + ';'


def render(seed, proto=False):
    rng = random.Random(seed)
    # The patterns of today's compilers (void and implicit int) draw from a
    # stream of their own, so the rest of each seed's program stays as it was.
    own = random.Random(seed * 15485863 + 5)
    functions, callees, stores_narrow = make_model(rng, random.Random(seed * 104729 + 3), own,
                                                   random.Random(seed * 49979687 + 11))
    callbacks = CALLBACKS + ([NARROW_CALLBACK] if stores_narrow else [])
    with_header = rng.random() < 0.4
    crlf = rng.random() < 0.15
    layout = random.Random(seed * 7919 + 1)   # text layout only, not meaning

    declare = proto_declaration if proto else (lambda f: knr_declaration(layout, f))
    decls = [declare(f) for f in functions if not f.static]
    static_decls = [declare(f) for f in callbacks + functions if f.static]
    if not proto and layout.random() < 0.3:
        decls.insert(0, '#if 0\nint f0(int a, char *b);\n#else')
        decls.insert(2, '#endif')
    decls.append('long vsum(int n, ...);')

    files = {}
    c = ['/* generated by tests/differential/generate.py, seed %d */' % seed,
         '#include <stdarg.h>']
    if callees:
        # use.c needs the types and globals without the declarations.
        t = ['#ifndef TYPES_H', '#define TYPES_H', TYPES]
        t += ['extern %s;' % g for g in GLOBALS] + ['#endif']
        files['types.h'] = '\n'.join(t) + '\n'
        files['use.c'] = use_source(seed, own, callees, proto)
        c.append('#include "types.h"')
    if with_header:
        h = ['#ifndef PROG_H', '#define PROG_H']
        if not callees:
            h.append(TYPES)
            h += ['extern %s;' % g for g in GLOBALS]
        h += decls + ['#endif']
        files['prog.h'] = '\n'.join(h) + '\n'
        c.append('#include "prog.h"')
    elif callees:
        c += decls
    else:
        c.append(TYPES)
        c += decls
    c += ['%s;' % g for g in GLOBALS]
    # A variable left to default to int.
    c.append('static IMPLICIT_INT g_cnt;')
    c += static_decls
    c += ['', VSUM]
    for f in callbacks:
        c += ['', CALLBACK_TEXT[f.name][proto]]
    order = list(functions)
    rng.shuffle(order)
    for f in order:
        c.append('')
        if not proto and layout.random() < 0.1:
            c += ['#if 0', 'int %s(int a, double b) { return 0; }' % f.name, '#endif']
        c += proto_definition(f) if proto else knr_definition(layout, f)
        c.append('{')
        c += ['    ' + s for s in f.body]
        c.append('}')
    c = [line.replace('IMPLICIT_INT ', 'int ' if proto else '') for line in c]
    files['prog.c'] = '\n'.join(c) + '\n'
    files = {k: v.replace('FLOAT_LIST', 'float' if proto else '') for k, v in files.items()}
    if crlf:
        files = {k: v.replace('\n', '\r\n') for k, v in files.items()}
    narrow = [f.name for f in functions if f.narrow] + (['cb_flt'] if stores_narrow else [])
    return files, narrow, [f.name for f in functions if f.implicit]


def use_source(seed, own, callees, proto):
    """use.c: one function that calls each of callees, which the original
    does without a declaration and the twin with a prototype."""
    lines = ['/* generated by tests/differential/generate.py, seed %d */' % seed,
             '#include "types.h"']
    if proto:
        lines += [proto_declaration(f) for f in callees]
    lines += ['', 'long', 'use_calls(%s)' % ('void' if proto else ''), '{', '    long acc = 0;']
    for f in callees:
        args = ', '.join(own.choice(outside_arguments(t)) for _, t in f.params)
        lines.append('    acc += %s(%s);' % (f.name, args))
    lines += ['    return acc;', '}']
    return '\n'.join(lines) + '\n'


VSUM = '''\
long
vsum(int n, ...)
{
    va_list ap;
    long total = 0;
    va_start(ap, n);
    while (n-- > 0)
        total += va_arg(ap, long);
    va_end(ap);
    return total;
}'''

CALLBACKS = [Function('cb_int', ('int {}',), [('x', PARAM_TYPES[0])], True),
             Function('cb_dbl', ('double {}',), [('x', PARAM_TYPES[4])], True)]
NARROW_CALLBACK = Function('cb_flt', ('int {}',), [('f', ('float {}',))], True)
CALLBACK_TEXT = {
    'cb_flt': {False: 'static int cb_flt(f) float f; { return (int)(f * 2); }',
               True: 'static int cb_flt(float f) { return (int)(f * 2); }'},
    'cb_int': {False: 'static int\ncb_int(x)\n    int x;\n{\n    return x * 2;\n}',
               True: 'static int\ncb_int(int x)\n{\n    return x * 2;\n}'},
    'cb_dbl': {False: 'static double cb_dbl(x) double x; { return x / 2; }',
               True: 'static double cb_dbl(double x) { return x / 2; }'},
}


def generate(seed, directory, proto=False):
    """Writes the program of this seed into directory; returns the names of
    its files, of its functions with a narrow parameter and of its functions
    that return nothing and were written without a return type (void in the
    twin)."""
    files, narrow, implicit = render(seed, proto)
    for name, text in files.items():
        with open(os.path.join(directory, name), 'w', newline='') as out:
            out.write(text)
    return sorted(files), narrow, implicit


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--seed', type=int, required=True)
    parser.add_argument('--out', default='.')
    parser.add_argument('--proto', action='store_true', help='write the prototype-style twin')
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    names, narrow, _ = generate(args.seed, args.out, args.proto)
    print(' '.join(names) + ('  (narrow parameters: %s)' % ', '.join(narrow) if narrow else ''))


if __name__ == '__main__':
    main()
