/*
 * Prototype-style seed for the clean-copy fuzzer: varargs, a returned function pointer, a repeated
 * declaration, parentheses inside a string literal.
 */
#include <stdarg.h>
static int add(int a, int b) { return a + b; }
int sum(int count, ...) { va_list ap; int s = 0; va_start(ap, count); while (count--) s += va_arg(ap, int); va_end(ap); return s; }
void (*handler(int sig, void (*f)(int)))(int) { (void) sig; return f; }
int apply(int (*f)(int), int v);
int apply(int (*f)(int), int v) { return f(v) + add(v, 1); }
const char *name(void) { return "x(y)"; }
