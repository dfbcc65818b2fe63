#include "logbook/core/modules.h"

#include "logbook/leggi/log_reader.h"

Modules standard_modules() {
  Modules m;
  m.log_reader = log_reader;
  return m;
}
