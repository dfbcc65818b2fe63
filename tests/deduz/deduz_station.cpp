/*
 * Builds the station's state and puts its files in place for a test. write_config saves a record
 * and loads it into st at once, whereas write_log only writes the file, so the code under test has
 * to load the worked tables itself. read_file returns raw bytes for comparison.
 */
#include "deduz_station.h"

#include <fstream>
#include <iterator>

#include "common/fixed_text.h"
#include "platform/png_snapshot.h"

// st and device keep plain addresses of members of this object, so the station must stay where it
// was built.
DeduzStation::DeduzStation() {
  st.dir = tmp.path();
  st.screen = &screen;
  st.launcher = &launcher;
  device.grid = &screen.text;
}

void DeduzStation::write_config(const std::string& call, const std::string& locator, const std::string& log) {
  ConfigRecord c;
  fixed::set(c.own_call, call);
  fixed::set(c.own_locator, locator);
  fixed::set(c.first_name, "MARIO");
  fixed::set(c.city, "ROMA");
  fixed::set(c.current_file, log);
  fixed::set(c.com_speed, "-----");
  c.com_port = '-';
  c.video_mode = 'C';
  fixed::set(c.default_notes, "NOTE DEFAULT");
  (void)write_config_file(dir(), c);
  load_deduz_config(st);
}

void DeduzStation::write_log(const std::vector<QsoRecord>& qsos, const std::string& name) {
  // Truncating makes a second call replace the log; records follow each other with no separator.
  std::ofstream out(dir() / (name + ".log"), std::ios::binary | std::ios::trunc);
  for (const auto& q : qsos) {
    auto b = q.to_bytes();
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
}

std::string DeduzStation::read_file(const std::string& name) const {
  std::ifstream in(dir() / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string save_snapshot(const Framebuffer& fb, const std::string& name) {
  auto d = std::filesystem::temp_directory_path() / "deduz_snapshots";
  std::error_code ec;
  std::filesystem::create_directories(d, ec);
  auto p = d / (name + ".png");
  (void)write_png(p, fb);
  return p.string();
}
