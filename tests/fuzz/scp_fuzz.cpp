// Outside bytes as MASTER.SCP: the reader keeps only call-shaped lines and
// the index built from them answers every fragment with calls that hold it,
// in call order, as a plain search would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/call_index.h"
#include "common/scp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto calls = parse_scp(bytes);
  for (const std::string& c : calls) {
    if (c.size() < 2 || c.size() > 10) std::abort();
    for (char ch : c)
      if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '/')) std::abort();
  }
  const CallIndex ix(calls);
  // Fragments taken from the input itself, of one to four bytes.
  for (size_t len = 1; len <= 4 && len <= size; ++len) {
    const std::string_view fragment = bytes.substr(size / 2 >= len ? size / 2 - len : 0, len);
    size_t expected = 0;
    for (uint32_t id = 0; id < ix.size(); ++id) expected += ix.call(id).find(fragment) != std::string_view::npos;
    const auto ids = ix.containing(fragment);
    if (ids.size() != expected) std::abort();
    for (size_t k = 0; k < ids.size(); ++k) {
      if (ids[k] >= ix.size() || ix.call(ids[k]).find(fragment) == std::string_view::npos) std::abort();
      if (k > 0 && ids[k - 1] >= ids[k]) std::abort();
    }
  }
  for (const std::string& c : calls)
    if (!ix.find(c) || ix.call(*ix.find(c)) != c) std::abort();
  return 0;
}
