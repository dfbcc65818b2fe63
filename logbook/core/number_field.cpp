#include "logbook/core/number_field.h"

bool ask_number(AppState& st, int row, int col, int length, int lowest, int highest, int* value) {
  FieldSettings f;
  f.row = row;
  f.col = col;
  f.length = length;
  f.lowest = '0';
  f.highest = '9';
  for (;;) {
    FieldResult r = edit_field(st, f);
    if (r.outcome == FieldOutcome::kEsc) return false;
    if (r.outcome != FieldOutcome::kEnter) {
      f.initial = r.text;
      continue;
    }
    int v = 0;
    for (char c : r.text) v = v * 10 + (c - '0');
    if (v >= lowest && v <= highest) {
      *value = v;
      return true;
    }
    beep(st);
    f.initial.clear();
  }
}
