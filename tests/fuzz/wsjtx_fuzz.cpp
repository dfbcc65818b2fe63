// Fuzz harness of the digital-mode programs' UDP message reader: any bytes
// through decode_wsjtx and, for a QSO message, its conversion into a record.
// A message that decodes is encoded again and must decode to the same
// fields.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/wsjtx_message.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const PrefixTable* prefixes = &fuzz::one_prefix_table("DL", 2);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto m = exchange::decode_wsjtx(bytes);
  if (!m) return 0;
  const exchange::QsoConversion c = exchange::qso_from_wsjtx(*m, *prefixes);
  if (c.qso) (void)c.qso->to_bytes();
  const auto again = exchange::decode_wsjtx(exchange::encode_wsjtx(*m));
  FUZZ_CHECK(again);
  FUZZ_CHECK(again->type == m->type && again->id == m->id && again->dx_call == m->dx_call &&
             again->adif == m->adif && again->time_on == m->time_on && again->mode == m->mode);
  return 0;
}
