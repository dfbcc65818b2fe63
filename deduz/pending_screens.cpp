// Placeholders of the main-menu screens not built yet: each returns to the
// main menu at once. Remove a function here when its screen is written.
#include "deduz/screens.h"

void squares_screen(DeduzState&) {}
void fields_screen(DeduzState&) {}
void locator_cursor_screen(DeduzState&) {}
void time_zone_screen(DeduzState&) {}
