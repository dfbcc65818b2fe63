// Writing an import into the log: all the new QSOs or none.
#include <optional>

#include "common/log_file.h"
#include "common/station_files.h"
#include "exchange/adif.h"

namespace exchange {

LogSnapshot read_log_snapshot(const std::filesystem::path& dir, std::string_view name) {
  LogSnapshot snap;
  ReadResult r = read_file(log_path(dir, name));
  if (r.error) {
    snap.error = r.error;
    return snap;
  }
  snap.file_size = r.bytes.size();
  const size_t whole = r.bytes.size() / kQsoRecordSize * kQsoRecordSize;
  r.bytes.resize(whole);
  snap.bytes = std::move(r.bytes);
  snap.qsos.reserve(whole / kQsoRecordSize);
  for (size_t at = 0; at < whole; at += kQsoRecordSize)
    snap.qsos.push_back(QsoRecord::from_bytes(reinterpret_cast<const uint8_t*>(snap.bytes.data()) + at));
  return snap;
}

ImportCommit commit_import(const std::filesystem::path& dir, std::string_view name, const LogSnapshot& log,
                           const ImportPlan& plan) {
  ImportCommit out;
  if (plan.accepted.empty()) return out;
  const std::filesystem::path path = log_path(dir, name);
  std::string bytes;
  bytes.reserve(log.bytes.size() + plan.accepted.size() * kQsoRecordSize);
  bytes = log.bytes;
  for (const QsoRecord& q : plan.accepted) {
    const QsoRecord::Bytes b = q.to_bytes();
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  // Held until the new log is in place: a QSO that another program appends
  // waits for it and then goes to the new log; a replacement under way in
  // another program makes this one give up.
  std::optional<FileLock> lock;
  if ((out.error = lock_for_replace(path, lock))) return out;
  if (file_length(path).value_or(0) != log.file_size) {
    out.error = path.filename().string() + " changed while importing";
    return out;
  }
  if ((out.error = write_file_atomic(path, bytes))) return out;
  const DxResult dx = create_dx_file(dir, name);
  if (!dx.ok) {
    // A stale .dx would show wrong QSL states; without one it is built anew.
    remove_file(dx_path(dir, name));
    out.dx_error = dx.error;
  }
  return out;
}

}  // namespace exchange
