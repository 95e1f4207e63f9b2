/*
 * wc: count the lines, words and characters of each named file, or of the
 * standard input when no file is named, and a total for several files.
 * Written in the old style: parameter declarations between the header and
 * the body, declarations without parameter types, and library functions
 * called without their headers.
 */
#include <stdio.h>

#define IN  1   /* inside a word */
#define OUT 0   /* between words */

long total_lines, total_words, total_chars;

int count();
void print_counts();

int
main(argc, argv)
    int argc;
    char *argv[];
{
    FILE *fp;
    int i, status = 0;

    if (argc == 1)
        return count(stdin, "");
    for (i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-") == 0) {
            status |= count(stdin, "-");
            continue;
        }
        if ((fp = fopen(argv[i], "r")) == NULL) {
            fprintf(stderr, "wc: can't open %s\n", argv[i]);
            status = 1;
            continue;
        }
        status |= count(fp, argv[i]);
        fclose(fp);
    }
    if (argc > 2)
        print_counts(total_lines, total_words, total_chars, "total");
    exit(status);
}

/* Counts one file and prints its line; returns 1 when reading failed. */
int
count(fp, name)
    FILE *fp;
    char *name;
{
    int c, state = OUT;
    long lines = 0, words = 0, chars = 0;

    while ((c = getc(fp)) != EOF) {
        ++chars;
        if (c == '\n')
            ++lines;
        if (c == ' ' || c == '\n' || c == '\t')
            state = OUT;
        else if (state == OUT) {
            state = IN;
            ++words;
        }
    }
    print_counts(lines, words, chars, name);
    total_lines += lines;
    total_words += words;
    total_chars += chars;
    return ferror(fp) != 0;
}

void
print_counts(lines, words, chars, name)
    long lines, words, chars;
    char *name;
{
    printf("%7ld %7ld %7ld %s\n", lines, words, chars, name);
}
