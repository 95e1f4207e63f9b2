#include "common/process_files.h"

void process_files() {}
