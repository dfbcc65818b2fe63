#include "rivamig/rivamig.h"

int run_rivamig(AppState&) { return 0; }
