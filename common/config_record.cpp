/*
 * Turns the station configuration into its stored bytes and back, and reads and writes it as the
 * leading record of rivanto.ini. Both conversions take their positions from one table of offsets,
 * so a field moved there moves for reading and writing alike. Reading fills a short record with
 * zeros and reports no failure, while writing loads the whole file, replaces the leading record
 * and hands everything to one atomic write.
 */
#include "common/config_record.h"

#include <cstring>

#include "common/fixed_text.h"
#include "common/station_files.h"

namespace {
// Offsets of the fields in the record.
enum : int {
  // The fields lie end to end, so each offset is the one before plus that field's width:
  // kOwnLocator is 0 + 10, kFirstName 10 + 6. The last field ends at 172 + 12 = 184, the record
  // size. A changed width shifts the later offsets, and files already stored no longer match.
  kOwnCall = 0, kOwnLocator = 10, kFirstName = 16, kSurname = 31, kAddress = 46, kCity = 76,
  kNation = 106, kCurrentFile = 126, kComPort = 134, kComSpeed = 135, kStartTnc = 140,
  kStopTnc = 141, kAutoReconnect = 142, kVideoMode = 143, kOptDupe = 144, kOptAccept = 146,
  kOptQrb = 148, kOptSerial = 150, kOptReal = 152, kOptClock = 154, kContestLoc = 156,
  kContestNotes = 158, kDefaultLoc = 170, kDefaultNotes = 172
};
}  // namespace

// Goes field by field instead of copying the struct, so the stored layout depends neither on
// padding nor on the machine's byte order; an option of -1 is stored as FF FF.
ConfigRecord::Bytes ConfigRecord::to_bytes() const {
  Bytes b{};
  uint8_t* p = b.data();
  fixed::put_field(p + kOwnCall, own_call);
  fixed::put_field(p + kOwnLocator, own_locator);
  fixed::put_field(p + kFirstName, first_name);
  fixed::put_field(p + kSurname, surname);
  fixed::put_field(p + kAddress, address);
  fixed::put_field(p + kCity, city);
  fixed::put_field(p + kNation, nation);
  fixed::put_field(p + kCurrentFile, current_file);
  p[kComPort] = static_cast<uint8_t>(com_port);
  fixed::put_field(p + kComSpeed, com_speed);
  p[kStartTnc] = static_cast<uint8_t>(start_tnc);
  p[kStopTnc] = static_cast<uint8_t>(stop_tnc);
  p[kAutoReconnect] = static_cast<uint8_t>(auto_reconnect);
  p[kVideoMode] = static_cast<uint8_t>(video_mode);
  fixed::put_i16(p + kOptDupe, opt_dupe_check);
  fixed::put_i16(p + kOptAccept, opt_accept_dupe);
  fixed::put_i16(p + kOptQrb, opt_compute_qrb);
  fixed::put_i16(p + kOptSerial, opt_serial_number);
  fixed::put_i16(p + kOptReal, opt_real_time);
  fixed::put_i16(p + kOptClock, opt_set_clock);
  fixed::put_field(p + kContestLoc, contest_loc);
  fixed::put_field(p + kContestNotes, contest_notes);
  fixed::put_field(p + kDefaultLoc, default_loc);
  fixed::put_field(p + kDefaultNotes, default_notes);
  return b;
}

ConfigRecord ConfigRecord::from_bytes(const uint8_t* src, size_t size) {
  Bytes b{};
  // The zeroed copy gives get_field a full record to read from even when size is 0; bytes past the
  // record are ignored.
  std::memcpy(b.data(), src, size < b.size() ? size : b.size());
  const uint8_t* p = b.data();
  ConfigRecord c;
  fixed::get_field(c.own_call, p + kOwnCall);
  fixed::get_field(c.own_locator, p + kOwnLocator);
  fixed::get_field(c.first_name, p + kFirstName);
  fixed::get_field(c.surname, p + kSurname);
  fixed::get_field(c.address, p + kAddress);
  fixed::get_field(c.city, p + kCity);
  fixed::get_field(c.nation, p + kNation);
  fixed::get_field(c.current_file, p + kCurrentFile);
  c.com_port = static_cast<char>(p[kComPort]);
  fixed::get_field(c.com_speed, p + kComSpeed);
  c.start_tnc = static_cast<char>(p[kStartTnc]);
  c.stop_tnc = static_cast<char>(p[kStopTnc]);
  c.auto_reconnect = static_cast<char>(p[kAutoReconnect]);
  c.video_mode = static_cast<char>(p[kVideoMode]);
  c.opt_dupe_check = fixed::get_i16(p + kOptDupe);
  c.opt_accept_dupe = fixed::get_i16(p + kOptAccept);
  c.opt_compute_qrb = fixed::get_i16(p + kOptQrb);
  c.opt_serial_number = fixed::get_i16(p + kOptSerial);
  c.opt_real_time = fixed::get_i16(p + kOptReal);
  c.opt_set_clock = fixed::get_i16(p + kOptClock);
  fixed::get_field(c.contest_loc, p + kContestLoc);
  fixed::get_field(c.contest_notes, p + kContestNotes);
  fixed::get_field(c.default_loc, p + kDefaultLoc);
  fixed::get_field(c.default_notes, p + kDefaultNotes);
  return c;
}

ConfigRecord read_config_file(const std::filesystem::path& dir) {
  // A file that cannot be read at all reads like a missing one.
  ReadResult r = read_record(station_file(dir, "rivanto.ini"), 1, kConfigRecordSize);
  // Drops whatever arrived before the error, so the result is all zeros and not a half-read
  // record.
  if (r.error) r.bytes.clear();
  return ConfigRecord::from_bytes(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size());
}

IoError write_config_file(const std::filesystem::path& dir, const ConfigRecord& c) {
  auto path = station_file(dir, "rivanto.ini");
  // Keep any records after the first: the file is a file of records.
  ReadResult old = read_file(path);
  // Returns before anything is written, since going on without the old bytes would lose the later
  // records.
  if (old.error) return old.error;
  std::string bytes = std::move(old.bytes);
  // A 100-byte file grows to 184 so that the memcpy stays inside the buffer; one of 400 bytes
  // keeps its last 216.
  if (bytes.size() < kConfigRecordSize) bytes.resize(kConfigRecordSize, '\0');
  auto rec = c.to_bytes();
  std::memcpy(bytes.data(), rec.data(), rec.size());
  return write_file_atomic(path, bytes);
}
