/*
 * Runs an AnsifyProgram on the command line and returns its status.
 */
#include "ansify/ansify_program.h"

int main(int argc, char** argv) {
    AnsifyProgram program;
    return run_program(program, argc, argv);
}
