/*
 * Defines the process-wide settings that the header declares, with their starting values: the
 * driver name "cdrv", five spaces of indent, every opt_ flag off, no operands.
 */
#include "run/settings.h"

const char* program_name = "";
const char* working_directory = "";
StringList* directory_list = nullptr;
StringList* exclude_list = nullptr;
const char* compiler_name = "cdrv";
const char* compiler_options = "";
const char* syscalls_dir = nullptr;
const char* indent_string = "     ";

int opt_version = 0;
int opt_quiet = 0;
int opt_nochange = 0;
int opt_nosave = 0;
int opt_keep = 0;
int opt_local = 0;
int opt_global = 0;
int opt_cplusplus = 0;

int error_count = 0;

std::vector<const char*> input_files;
