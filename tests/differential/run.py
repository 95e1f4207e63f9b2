#!/usr/bin/env python3
"""Differential test of ansify and knrify on random old-style C programs.

    run.py --seed S --count N --bin DIR --syscalls DIR [--keep DIR]

For every program (seeds S .. S+N-1, written by generate.py):
  * the original and its prototype twin compile to the same assembly (when
    no function has a narrow parameter, nor returns nothing without a return
    type: void in the twin, which ansify's output may match instead);
  * ansify -N -g converts it, and the result compiles to the same assembly
    and passes what GCC 14 makes errors of (implicit declarations and int,
    incompatible pointers, integer-pointer conversions);
  * knrify -N turns the result back, which compiles to the same assembly,
    and ansify -N again gives the assembly of the first conversion;
  * knrify -N on the twin, and ansify -N on that, keep its assembly too.
A program with a second source (use.c, which calls functions without
declaring them) is also converted by ansify -N without -g; in every output
a function with a narrow parameter whose definition is a prototype while a
source calls it without one in scope is a failure.
Assembly is compared after dropping the setting of %al that precedes a call
of a function without a prototype, with the register an indirect call goes
through named alike, each stretch between labels and jumps sorted. A function with a narrow parameter changes meaning when its
definition changes style: either tool may do that only with a message that
names the function, and the later comparisons of that chain are then
skipped. A prototype declaration in front of such a function's old-style
definition is a failure.

Prints one line per failing program, keeps its files below --keep, and exits
non-zero if any program failed. For a long run give a large --count.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate  # noqa: E402

CFLAGS = ['-std=gnu89', '-O2', '-g0', '-S', '-w', '-Wno-builtin-macro-redefined',
          '-D__LINE__=0']


class Failure(Exception):
    pass


STRICT = ['-Werror=implicit-function-declaration', '-Werror=implicit-int',
          '-Werror=incompatible-pointer-types', '-Werror=int-conversion']


def sources(directory):
    """The program's C sources, prog.c first."""
    return sorted((name for name in os.listdir(directory) if name.endswith('.c')),
                  key=lambda name: (name != 'prog.c', name))


def run_tool(tool, directory, env, options=()):
    try:
        done = subprocess.run([tool, '-N'] + list(options) + sources(directory), cwd=directory,
                              env=env,
                              capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired:
        raise Failure('%s timed out' % os.path.basename(tool))
    log = done.stdout + done.stderr
    with open(os.path.join(directory, os.path.basename(tool) + '.log'), 'w') as out:
        out.write(log)
    if done.returncode != 0:
        raise Failure('%s exit status %d' % (os.path.basename(tool), done.returncode))
    return log


def assembly(directory, step):
    code = []
    for source in sources(directory):
        done = subprocess.run(['gcc'] + CFLAGS + [source, '-o', '-'], cwd=directory,
                              capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            with open(os.path.join(directory, 'gcc.log'), 'w') as out:
                out.write(done.stderr)
            raise Failure('%s does not compile' % step)
        code += normalise(done.stdout)
    return code


AL_SETUP = re.compile(r'\t(movl\t\$[0-8], %eax|xorl\t%eax, %eax)$')
EAX_USE = re.compile(r'%[re]?ax|%al|%ah')
CALL = re.compile(r'\t(call|jmp)\t(?!\.L)')
INDIRECT = re.compile(r'\t(call|jmp)\t\*%(\w+)$')
CALL_THROUGH = re.compile(r'\tcall\t\*%(\w+)$')
CALLER_SAVED = {'rcx', 'rdx', 'rsi', 'rdi', 'r8', 'r9', 'r10', 'r11'}


def normalise(text):
    """Drops each setting of %eax to a small constant that is followed by a
    call (or tail jump) before %eax is read or written again: the count of
    vector registers for a callee without a prototype."""
    lines = text.splitlines()
    kept = []
    for i, line in enumerate(lines):
        if AL_SETUP.match(line):
            for later in lines[i + 1:]:
                if CALL.match(later) and not EAX_USE.search(later):
                    break
                if EAX_USE.search(later) or not later.startswith('\t') or later.startswith('\tj'):
                    kept.append(line)
                    break
            else:
                kept.append(line)
            continue
        kept.append(line)
    # A call through a pointer without a prototype first copies the pointer
    # out of %rax, which the count then takes: the same call as one through
    # %rax, when the copy is a register the call clobbers anyway.
    merged = []
    for line in kept:
        through = CALL_THROUGH.match(line)
        if (through and through.group(1) in CALLER_SAVED and merged
                and merged[-1] == '\tmovq\t%%rax, %%%s' % through.group(1)):
            merged[-1] = '\tcall\t*%rax'
            continue
        merged.append(line)
    kept = merged
    # With %eax taken for that count, a call through a pointer may go through
    # another register: the register that holds the target is no part of
    # the meaning.
    for i, line in enumerate(kept):
        target = INDIRECT.match(line)
        if not target:
            continue
        for j in range(i - 1, -1, -1):
            if not kept[j].startswith('\t') or kept[j].startswith(('\tj', '\tcall')):
                break
            load = re.match(r'(\tmovq\t.+, )%%%s$' % target.group(2), kept[j])
            if load:
                kept[j] = load.group(1) + '%target'
                kept[i] = '\t%s\t*%%target' % target.group(1)
                break
            if '%' + target.group(2) in kept[j]:
                break
    # Without those settings the scheduler may order a block's instructions
    # differently, even across calls: compare each stretch between labels and
    # jumps as a sorted list.
    blocks, block = [], []
    for line in kept:
        if not line.startswith('\t') or line.startswith(('\tj', '\tret')):
            blocks += sorted(block) + [line]
            block = []
        else:
            block.append(line)
    return blocks + sorted(block)


def source_styles(directory):
    """Maps each source to a map of each function of the program to the
    kinds of its records in the compiler's listing of that source:
    OF/NF for an old-style/prototype definition, OC/NC for an
    old-style/prototype declaration, IC for a call without one."""
    listing = os.path.join(directory, 'styles.cX')
    by_source = {}
    for source in sources(directory):
        subprocess.run(['gcc', '-std=gnu89', '-w', '-fsyntax-only', '-aux-info', listing,
                        source], cwd=directory, capture_output=True, timeout=60)
        kinds = by_source.setdefault(source, {})
        with open(listing) as lines:
            for line in lines:
                m = re.match(r'/\* (?:prog|use|types)\.[ch]:\d+:([ONI][FC]) \*/ .*?(\w+) \((?!\*)',
                             line)
                if m:
                    kinds.setdefault(m.group(2), set()).add(m.group(1))
        os.remove(listing)
    return by_source


def styles(directory):
    """The kinds of each function's records in every source's listing."""
    kinds = {}
    for source_kinds in source_styles(directory).values():
        for function, found in source_kinds.items():
            kinds.setdefault(function, set()).update(found)
    return kinds


def unprototyped_calls_check(tool, narrow, directory):
    """Fails when a function with a narrow parameter has a prototype
    definition while a source calls or declares it with no prototype in
    scope: that call passes its argument promoted."""
    by_source = source_styles(directory)
    for f in narrow:
        if not any('NF' in kinds.get(f, set()) for kinds in by_source.values()):
            continue
        for source, kinds in by_source.items():
            found = kinds.get(f, set())
            if found & {'IC', 'OC'} and not found & {'NC', 'NF'}:
                raise Failure('%s converted %s while %s calls it without its prototype'
                              % (tool, f, source))


def stored_narrow_check(tool, directory):
    """Fails when cb_flt, passed to a pointer without a prototype and
    called through it with a double, has a prototype definition while such
    a pointer stays: the call passes a double where it reads a float."""
    texts = []
    for name in sorted(os.listdir(directory)):
        if name.endswith(('.c', '.h')):
            with open(os.path.join(directory, name), newline='') as source:
                texts.append(source.read())
    # The comments keep the old lists that ansify leaves beside new ones.
    text = re.sub(r'/\*.*?\*/', ' ', '\n'.join(texts), flags=re.S)
    passed = re.search(r'[(,]\s*cb_flt\s*[,)]', text)
    if (passed and re.search(r'\bcb_flt\s*\(\s*float\b', text) and
            re.search(r'\(\s*\*\s*%s\s*\)\s*\(\s*\)' % generate.NARROW_POINTER_NAME, text)):
        raise Failure('%s converted cb_flt while a pointer without a prototype calls it' % tool)


def own_messages(log):
    """The lines of a run's output that the tool wrote, not the compiler."""
    return [line for line in log.splitlines()
            if re.match(r'(ansify|knrify): |[^\s:]+:\d+: (warning|error|note): ', line)]


def narrow_check(tool, narrow, before, after, log):
    """Returns True when the definition of a function with a narrow parameter
    changed style; fails when that happened without a message naming the
    function, or when an old-style definition got a prototype declaration."""
    changed = False
    for f in narrow:
        was, now = before.get(f, set()), after.get(f, set())
        if ('NF' in was) != ('NF' in now):
            changed = True
            if not any(re.search(r'\b%s\b' % f, line) for line in own_messages(log)):
                raise Failure('%s converted narrow parameters of %s silently' % (tool, f))
        elif 'OF' in now and 'NC' in now and 'NC' not in was:
            raise Failure('%s declared %s with narrow parameters in a prototype but left '
                          'its old-style definition' % (tool, f))
    return changed


IMPLICIT_CALL = re.compile(r": error: implicit declaration of function ['\u2018](\w+)['\u2019]")


def passes_strict(directory, log):
    """Fails unless every source compiles with what GCC 14 makes errors
    of, but for the calls without a declaration of functions ansify named
    as left as they are (whose declarations it does not insert)."""
    held = set(re.findall(r"`(\w+)' left as it is", log))
    for source in sources(directory):
        done = subprocess.run(['gcc', '-std=gnu89', '-fsyntax-only'] + STRICT + [source],
                              cwd=directory, capture_output=True, text=True, timeout=60)
        errors = [line for line in done.stderr.splitlines() if 'error: ' in line]
        if done.returncode != 0 and not (errors and all(
                m and m.group(1) in held for m in map(IMPLICIT_CALL.search, errors))):
            with open(os.path.join(directory, 'strict.log'), 'w') as out:
                out.write(done.stderr)
            raise Failure('ansify output fails what GCC 14 makes errors of')


def convert(tool, directory, env, narrow, expected, step, options=()):
    """Runs tool in directory; fails unless the result compiles to expected
    (skipped when a narrow definition changed, with its warning)."""
    before = styles(directory) if narrow else {}
    log = run_tool(tool, directory, env, options)
    asm = assembly(directory, step)
    if narrow:
        unprototyped_calls_check(os.path.basename(tool), narrow, directory)
    if 'cb_flt' in narrow:
        stored_narrow_check(os.path.basename(tool), directory)
    if narrow and narrow_check(os.path.basename(tool), narrow, before,
                               styles(directory), log):
        return None
    # A tuple holds the assemblies each of which is right.
    accepted = expected if isinstance(expected, tuple) else (expected,)
    if expected is not None and asm not in accepted:
        raise Failure('%s changed the code' % step)
    return asm


def write_void_returns(directory, functions):
    """Writes void in front of the definitions and declarations of functions
    (each written at the start of a line) in the files of directory: the
    original as ansify makes it when it keeps every other type."""
    for name in os.listdir(directory):
        path = os.path.join(directory, name)
        with open(path) as source:
            text = source.read()
        for function in functions:
            text = re.sub(r'^((?:static |extern )?)%s\(' % re.escape(function),
                          r'\1void %s(' % function, text, flags=re.M)
        with open(path, 'w', newline='') as out:
            out.write(text)


POINTER = r'\(\s*\*\s*%s\s*\)\s*\(([^()]*)\)'
RETURNED = r'(\(\s*\*\s*%s\s*\([^()]*\)\s*\))\s*\(([^()]*)\)'


def given_lists(converted):
    """The lists ansify gave pointers to functions in converted, from the
    compiler's listing of its prototype definitions: by (function, parameter)
    for parameters, by function for what a function returns, and by name for
    the other pointers, where every one of that name has one list."""
    listing = os.path.join(converted, 'lists.cX')
    subprocess.run(['gcc', '-std=gnu89', '-w', '-fsyntax-only', '-aux-info', listing, 'prog.c'],
                   cwd=converted, capture_output=True, timeout=60)
    parameters, returned = {}, {}
    with open(listing) as lines:
        for line in lines:
            m = re.match(r'/\* prog\.[ch]:\d+:NF \*/ (.*)', line)
            # A function that returns a pointer to a function is "(*f1 (".
            named = m and (re.search(r'\(\*(\w+) \(', m.group(1)) or
                           re.search(r'(\w+) \(', m.group(1)))
            if not named:
                continue
            function = named.group(1)
            for name, types in re.findall(POINTER % r'(\w+)', m.group(1)):
                if types and '???' not in types:
                    parameters[(function, name)] = types
            back = re.search(RETURNED % re.escape(function), m.group(1))
            if back and back.group(2) and '???' not in back.group(2):
                returned[function] = back.group(2)
    os.remove(listing)
    others = {}
    for name in os.listdir(converted):
        if name.endswith(('.c', '.h')):
            with open(os.path.join(converted, name)) as source:
                for pointer, types in re.findall(POINTER % r'(\w+)', source.read()):
                    others.setdefault(pointer, set()).add(types)
    others = {n: t.pop() for n, t in others.items() if len(t) == 1 and t != {''}}
    return parameters, returned, others


def write_pointer_types(directory, converted):
    """Gives the empty lists of pointers to functions in the files of
    directory the lists ansify gave them in converted: the original as
    ansify makes it when it keeps every other type. Those lists pass what
    GCC 14 makes errors of (passes_strict), so the stores fit them."""
    parameters, returned, others = given_lists(converted)
    for name in os.listdir(directory):
        path = os.path.join(directory, name)
        with open(path) as source:
            lines = source.read().split('\n')
        function = None
        for i, line in enumerate(lines):
            # "long f2(", "char *f3(", and "double (*f1(" for a function that
            # returns a pointer to a function.
            header = re.match(r'(?:static |extern )?(?:[\w ]*[\s*(])?(?:\*)?(\w+)\(', line)
            if header and not line.rstrip().endswith(';') and not line.startswith((' ', '\t')):
                function = header.group(1)
            if line.startswith('{'):
                function = None
            for f, types in returned.items():
                line = re.sub(RETURNED % re.escape(f), lambda m: m.group(1) + '(%s)' % (
                    m.group(2) or types), line)
            for pointer, types in others.items():
                given = parameters.get((function, pointer), types)
                line = re.sub(POINTER % re.escape(pointer),
                              lambda m: '(*%s)(%s)' % (pointer, m.group(1) or given), line)
            for (f, pointer), types in parameters.items():
                if f == function:
                    line = re.sub(POINTER % re.escape(pointer),
                                  lambda m: '(*%s)(%s)' % (pointer, m.group(1) or types), line)
            lines[i] = line
        with open(path, 'w', newline='') as out:
            out.write('\n'.join(lines))


def check_program(seed, work, tools, env):
    knr, twin = os.path.join(work, 'original'), os.path.join(work, 'twin')
    for directory in (knr, twin):
        os.makedirs(directory)
    _, narrow, implicit = generate.generate(seed, knr)
    generate.generate(seed, twin, proto=True)
    original = assembly(knr, 'original')
    prototyped = assembly(twin, 'twin')
    # A function without a return type that returns nothing is int in the
    # original and void in the twin: ansify makes it void, or keeps it int
    # where its declarations must stay so.
    if not narrow and not implicit and prototyped != original:
        raise Failure('harness: twin and original differ')

    ansi = os.path.join(work, 'ansify')
    shutil.copytree(knr, ansi)
    expected = original
    if implicit:
        voided = os.path.join(work, 'voided')
        shutil.copytree(knr, voided)
        write_void_returns(voided, implicit)
        expected = (original, prototyped, assembly(voided, 'voided original'))
    first = convert(tools['ansify'], ansi, env, narrow, None, 'ansify output', ['-g'])
    accepted = expected
    if first is not None:
        # Pointers to functions that ansify gave their types compile as in
        # the original with those types.
        typed = os.path.join(work, 'typed')
        shutil.copytree(voided if implicit else knr, typed)
        write_pointer_types(typed, ansi)
        accepted = expected + (assembly(typed, 'typed original'),) if implicit else (
            expected, assembly(typed, 'typed original'))
        if first not in accepted:
            raise Failure('ansify output changed the code')
    with open(os.path.join(ansi, 'ansify.log')) as log:
        passes_strict(ansi, log.read())
    if os.path.exists(os.path.join(knr, 'use.c')):
        plain = os.path.join(work, 'ansify-plain')
        shutil.copytree(knr, plain)
        convert(tools['ansify'], plain, env, narrow, accepted, 'ansify output without -g')
    back = os.path.join(work, 'knrify')
    shutil.copytree(ansi, back)
    convert(tools['knrify'], back, env, narrow, first, 'knrify output')
    again = os.path.join(work, 'round-trip')
    shutil.copytree(back, again)
    convert(tools['ansify'], again, env, narrow, first, 'round trip')

    twin_back = os.path.join(work, 'twin-knrify')
    shutil.copytree(twin, twin_back)
    old_style = convert(tools['knrify'], twin_back, env, narrow, prototyped,
                        'knrify output of twin')
    twin_again = os.path.join(work, 'twin-round-trip')
    shutil.copytree(twin_back, twin_again)
    # Pointers to functions that ansify gave their types compile as in its
    # first output, or as in the twin with those types, not as the twin's.
    again_asm = convert(tools['ansify'], twin_again, env, narrow, None, 'twin round trip')
    if old_style and again_asm is not None:
        typed_twin = os.path.join(work, 'typed-twin')
        shutil.copytree(twin, typed_twin)
        write_pointer_types(typed_twin, twin_again)
        accepted = (prototyped, first, assembly(typed_twin, 'typed twin'))
        if again_asm not in accepted:
            raise Failure('twin round trip changed the code')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--count', type=int, default=60)
    parser.add_argument('--bin', required=True, help='directory of ansify, knrify and cdrv')
    parser.add_argument('--syscalls', required=True, help='CDRV_EXEC_PREFIX for the library listing')
    parser.add_argument('--keep', default='differential-failures',
                        help='directory for the files of failing programs')
    parser.add_argument('--jobs', type=int, default=os.cpu_count(),
                        help='programs checked at once')
    args = parser.parse_args()

    bin_dir = os.path.abspath(args.bin)
    tools = {name: os.path.join(bin_dir, name) for name in ('ansify', 'knrify')}
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get('PATH', ''),
               CDRV_EXEC_PREFIX=os.path.join(os.path.abspath(args.syscalls), ''))
    def check(seed):
        work = os.path.join(scratch, str(seed))
        try:
            check_program(seed, work, tools, env)
            return None
        except Failure as failure:
            kept = os.path.join(args.keep, 'seed-%d' % seed)
            shutil.rmtree(kept, ignore_errors=True)
            shutil.copytree(work, kept)
            return 'seed %d: %s' % (seed, failure)
        finally:
            shutil.rmtree(work, ignore_errors=True)

    failed = 0
    with tempfile.TemporaryDirectory(prefix='differential-') as scratch, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for result in pool.map(check, range(args.seed, args.seed + args.count)):
            if result:
                failed += 1
                print(result, flush=True)
    print('%d of %d programs failed%s' % (failed, args.count,
                                          ', kept in %s' % args.keep if failed else ''))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
