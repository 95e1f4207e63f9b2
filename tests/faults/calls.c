/* A call that the prototype of twice would make wrong: the check holds
 * the conversion of twice back, in every file. */
extern int twice();

int
both()
{
    return twice(1, 2);
}
