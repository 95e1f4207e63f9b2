#include "ansify/ansify_program.h"

int main(int argc, char** argv) { return run_program(ansify_program, argc, argv); }
