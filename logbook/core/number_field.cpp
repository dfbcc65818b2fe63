/*
 * Repeats a digits field until its number lies in the range or ESC is pressed; *value is written
 * only on success.
 */
#include "logbook/core/number_field.h"

bool ask_number(AppState& st, int row, int col, int length, int lowest, int highest, int* value) {
  FieldSettings f = field_settings(row, col, length, '0', '9');
  for (;;) {
    FieldResult r = edit_field(st, f);
    if (r.outcome == FieldOutcome::kEsc) return false;
    if (r.outcome != FieldOutcome::kEnter) {
      f.initial = r.text;
      continue;
    }
    int v = 0;
    // Empty text gives 0. The sum is a plain int, so length should stay within 9 digits.
    for (char c : r.text) v = v * 10 + (c - '0');
    if (v >= lowest && v <= highest) {
      *value = v;
      return true;
    }
    beep(st);
    f.initial.clear();
  }
}
