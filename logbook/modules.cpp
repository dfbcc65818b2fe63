/*
 * Binds the logbook's separate parts into one Modules value, returned by value to the caller.
 */
#include "logbook/core/modules.h"

#include "logbook/contest/contest_menu.h"
#include "logbook/diplomi/awards.h"
#include "logbook/leggi/log_reader.h"
#include "logbook/ricerche/searches.h"
#include "logbook/scrivi/entry.h"
#include "logbook/utility/utility_menu.h"

Modules standard_modules() {
  // A member not assigned below keeps only what Modules itself gives it.
  Modules m;
  m.log_reader = log_reader;
  m.qso_entry = qso_entry;
  m.searches = searches;
  m.awards = awards;
  m.contests = contests;
  m.utilities = utility_menu;
  return m;
}
