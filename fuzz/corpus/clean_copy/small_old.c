/* Old-style seed: parameter declarations after headers, an untyped register parameter, a
   parenthesized comment. */
typedef struct pair { int a, b; } pair;
static int add(a, b) int a, b; { return a + b; }
char *(*pick(n))(int) int n; { return 0; }
int twice();
int use(x, p) double x; pair *p; { return twice((int) x) + add(1, p->b); }
int twice(n) register n; { /* (n) */ return 2 * n; }
