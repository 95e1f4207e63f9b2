#include "knrify/knrify_program.h"

int main(int argc, char** argv) { return run_program(knrify_program, argc, argv); }
