#include "logbook/core/modules.h"

Modules standard_modules() {
  Modules m;
  return m;
}
