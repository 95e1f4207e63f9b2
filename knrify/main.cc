/*
 * Hands a KnrifyProgram and the command line to run_program, returning its status.
 */
#include "knrify/knrify_program.h"

int main(int argc, char** argv) {
    KnrifyProgram program;
    return run_program(program, argc, argv);
}
