/* Calls of the functions of lib.c through old-style declarations. */
#include <stdio.h>

extern int twice();
extern long half();

int
main()
{
    printf("%d %ld\n", twice(3), half(8L));
    return 0;
}
