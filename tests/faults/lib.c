/* Old-style definitions that the other files call. */
int
twice(n)
    int n;
{
    return 2 * n;
}

long
half(x)
    long x;
{
    return x / 2;
}
