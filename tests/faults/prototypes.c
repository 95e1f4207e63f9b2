/* A small program in prototype form, for knrify under injected faults. */
#include <stdio.h>
#include <string.h>

static int shout(const char *word, int times);
long sum(int count, long *values);

int
main(int argc, char **argv)
{
    long values[3] = {1, 2, 3};

    /* With an argument, the program prints it twice and exits with its length; without one it
       prints 6, the sum of 1, 2 and 3. */
    if (argc > 1)
        return shout(argv[1], 2);
    printf("%ld\n", sum(3, values));
    return 0;
}

static int
shout(const char *word, int times)
{
    /* Post-decrement tests before decreasing, so times 2 prints twice; zero or less prints
       nothing. */
    while (times-- > 0)
        printf("%s!\n", word);
    return (int) strlen(word);
}

long
sum(int count, long *values)
{
    long total = 0;

    /* A count of zero or less leaves total at 0. */
    while (count-- > 0)
        total += *values++;
    return total;
}
