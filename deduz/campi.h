// The fields screen: the worked fields of the chosen band marked in their
// QSL colours on the world map of the main screen, with counters and the
// list of the representative QSOs.
#pragma once

struct DeduzState;

// The field labels (column and row letters) and a double rectangle in its
// QSL colour inside every worked field, on the world map as drawn.
void draw_worked_fields(DeduzState& st);
// "FIELDS collegati" and the QSL counters (rows 23 to 27), band and file.
void show_field_counters(DeduzState& st);
