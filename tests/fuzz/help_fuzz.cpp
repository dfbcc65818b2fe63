// The help-file reader and the help viewer on arbitrary rivanto.hlp bytes:
// every line is 80 bytes and equals the file's bytes (blank-padded), and
// the viewer pages through any topic without failing.
#include "common/help_file.h"
#include "fuzz/fuzz_support.h"
#include "logbook/core/ui.h"
#include "support/station.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TestStation* ts = new TestStation();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ts->write_file("rivanto.hlp", std::string(bytes));
  const HelpFile help(ts->dir() / "rivanto.hlp");
  FUZZ_CHECK(help.line_count() == static_cast<long>((size + 79) / 80));
  for (long n = -1; n <= help.line_count(); ++n) {
    const std::string l = help.line(n);
    FUZZ_CHECK(l.size() == 80);
    if (n >= 0 && n < help.line_count()) {
      std::string expected(bytes.substr(static_cast<size_t>(n) * 80, 80));
      expected.resize(80, ' ');
      FUZZ_CHECK(l == expected);
    }
  }
  // The viewer: a topic from the first byte, paged down, up and left.
  const int topic = size > 0 ? data[0] % 8 : 0;
  ts->console.press(key::kPgDn).press(key::kDown).press(key::kPgUp).press(key::kUp).press(key::kEsc);
  show_help(ts->st, topic, size > 1 && (data[1] & 1) ? HelpMode::kFullScreen : HelpMode::kWindow);
  FUZZ_CHECK(ts->console.keys_left() == 0);
  return 0;
}
