/*
 * Runs the delete, copy and prefix editor screens with scripted keys and prints the screen at
 * chosen moments to standard output, for reading by eye. It contains no expectations, so a wrong
 * screen does not make it fail.
 */
#include <gtest/gtest.h>
#include <iostream>
#include "logbook/utility/maintenance.h"
#include "logbook/aggpref/prefix_editor.h"
#include "common/prefix_table.h"
#include "support/station.h"
TEST(ZzDump, Screens) {
  TestStation ts;
  std::vector<QsoRecord> log;
  for (int n = 1; n <= 10; ++n) log.push_back(make_qso("22.12.26", "1030", "14", "SSB", "IK1AB"));
  ts.write_log(log);
  ts.console.then([&] { std::cout << ts.screen().dump() << "\n"; });
  ts.fields({"3", "4"});
  ts.console.then([&] { std::cout << ts.screen().dump() << "\n"; }).type("S").then([&] { std::cout << ts.screen().dump() << "\n"; }).type("N").then([&] { std::cout << ts.screen().dump() << "\n"; }).press(key::kEsc);
  delete_qsos(ts.st);
  // Queued only after delete_qsos has returned, so this print and ESC go to copy_qsos.
  ts.console.then([&] { std::cout << ts.screen().dump() << "\n"; }).press(key::kEsc);
  copy_qsos(ts.st);
  // Both tables are written before prefix_editor is called; the numbers 1 and 2 match each prefix
  // with its country.
  write_prefix_file(ts.dir() / "prefissi.dat", {prefix_entry("I", 1), prefix_entry("4U1ITU", 2, 1, 911231)});
  write_country_file(ts.dir() / "paesi.dat", {country_entry("I", 1, "ITALIA"), country_entry("4U", 2, "ITU", "EU", 'D')});
  ts.console.then([&] { std::cout << ts.screen().dump() << "\n"; }).press('N').type("IS0").press(key::kEnter).then([&] { std::cout << ts.screen().dump() << "\n"; }).press(key::kEsc).press('C').then([&] { std::cout << ts.screen().dump() << "\n"; }).press(key::kEsc).press(key::kEsc);
  prefix_editor(ts.st);
}
