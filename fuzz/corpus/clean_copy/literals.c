#define S(x) "a\
(b" /* c */ \
  x
char c = '\'', *s = "\"(", t[] = "x\\";
// f(a) \
still a comment
int f(a) int a; { return a /* left open
