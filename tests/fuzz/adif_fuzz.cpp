// Fuzz harness of the ADIF readers: any bytes through parse_adx and
// parse_adif (ADI or ADX), the conversion of every record, the import plan
// against a small log and the confirmation matcher against the QSOs that
// the file itself makes (so calls, bands and times do meet).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/adif.h"
#include "exchange/adif_confirm.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const PrefixTable* prefixes = &fuzz::one_prefix_table("I", 1);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)exchange::parse_adx(bytes);
  const exchange::AdiFile file = exchange::parse_adif(bytes);
  if (!file.ok()) return 0;
  std::vector<QsoRecord> converted;
  for (const exchange::AdifRecord& r : file.records) {
    const exchange::QsoConversion c = exchange::qso_from_adif(r, *prefixes);
    if (c.qso) {
      (void)c.qso->to_bytes();
      converted.push_back(*c.qso);
    }
    for (const exchange::AdifField& f : r.fields) (void)exchange::cp437_from_adif_text(f.value);
  }
  std::vector<QsoRecord> log(2);
  (void)exchange::plan_import(file, log, *prefixes);
  const exchange::ConfirmPlan confirm = exchange::plan_confirm(file, converted);
  for (const exchange::ConfirmUpdate& u : confirm.updates)
    if (u.qso < 1 || u.qso > static_cast<int>(converted.size()) || u.after.qsl_rcvd != 'R') __builtin_trap();
  return 0;
}
