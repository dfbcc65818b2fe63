// A headless DEROV for tests: a temporary station directory, the scripted
// map device, a blank-block font (no font file needed), the fake launcher,
// wired into one DeduzState.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "deduz/deduz.h"
#include "support/station.h"

struct DeduzStation {
  TempDir tmp;
  std::unique_ptr<Font8x16> font = Font8x16::blocks();
  HeadlessMapDevice device;
  MapScreen screen{font.get(), &device};
  FakeLauncher launcher;
  DeduzState st;

  DeduzStation();

  const std::filesystem::path& dir() const { return tmp.path(); }
  Framebuffer& fb() { return screen.fb; }
  std::string row(int r) const { return screen.text.row_text(r); }
  std::string text(int r, int col, int len) const { return screen.text.text(r, col, len); }

  // rivanto.ini with the given call, locator and log name (other fields
  // filled with recognisable bytes), then read as DEROV does at start.
  void write_config(const std::string& call, const std::string& locator, const std::string& log);
  void write_log(const std::vector<QsoRecord>& qsos, const std::string& name);
  std::string read_file(const std::string& name) const;
};

// Saves the framebuffer as a PNG outside the test's directory (which is
// removed) and returns its path, for failure messages.
std::string save_snapshot(const Framebuffer& fb, const std::string& name);
