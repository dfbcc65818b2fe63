// ADIF 3.1.4 in its tag form (.adi): the export of a log's QSOs, the reader
// of files written by other programs, and the rules that turn an ADIF
// record into a QsoRecord of this log.
//
// Entry points:
//   write_adif          QSOs -> the bytes of an .adi file
//   adif_band / adif_mode / adif_date_time (and their _name / _into forms
//                       without copies)  stored codes -> ADIF values
//   parse_adi           .adi bytes -> ADIF records (tolerant reader)
//   parse_adx           .adx (XML) bytes -> the same records
//   parse_adif          either, told apart by the first bytes
//   qso_from_adif       one ADIF record -> one QsoRecord, or the reason why not
//   plan_import         all records of a file against the QSOs of a log
//   read_dxcc_file / write_dxcc_file / dxcc_file_text
//                       the map from this log's country numbers to ADIF
//                       DXCC entity codes (dxcc.dat beside paesi.dat)
#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config_record.h"
#include "common/prefix_table.h"
#include "common/zone_table.h"
#include "common/qso_record.h"
#include "common/station_files.h"

namespace exchange {

// --- Country numbers to ADIF entity codes -----------------------------------

inline constexpr const char* kDxccFileName = "dxcc.dat";

// One line of dxcc.dat: "COUNTRY_NO DXCC NAME" (name of the DXCC entity,
// ASCII). Lines are in order of country number.
struct DxccEntry {
  int country_no = 0;
  int dxcc = 0;
  std::string name;
  bool operator==(const DxccEntry&) const = default;
};

class DxccMap {
 public:
  DxccMap() = default;
  explicit DxccMap(const std::vector<DxccEntry>& entries);
  // The entry of country c, nullptr when none.
  const DxccEntry* find(int country_no) const;
  bool empty() const { return by_country_.empty(); }
  std::vector<DxccEntry> entries() const;

 private:
  std::vector<std::optional<DxccEntry>> by_country_;
};

std::string dxcc_file_text(const std::vector<DxccEntry>& entries);
// Reads dxcc.dat; a missing file gives an empty map. Lines that cannot be
// read are skipped and named in *warnings.
DxccMap read_dxcc_file(const std::filesystem::path& path, std::vector<std::string>* warnings = nullptr,
                       IoError* error = nullptr);
IoError write_dxcc_file(const std::filesystem::path& path, const std::vector<DxccEntry>& entries);

// --- Bands and modes ----------------------------------------------------------

// ADIF band ("20m") of a stored band code; empty when the code has none.
std::string adif_band(std::string_view band_code);
// Band code (as stored, 3 characters) of an ADIF band in any letter case;
// empty when this log has no code for it (60m, 630m ...).
std::string band_code_of_adif(std::string_view adif_band);
// Band code of a frequency in MHz by the ADIF band limits; empty when the
// frequency is in no band of this log. *adif_band receives the ADIF band
// found ("" when none).
std::string band_code_of_freq(double mhz, std::string* adif_band = nullptr);

struct AdifMode {
  std::string mode;
  std::string submode;  // empty when none
};
// MODE and SUBMODE written for a stored mode code.
AdifMode adif_mode(std::string_view mode_code);
// The same as views of static text, with the length of the report QSO
// entry proposes for the mode ("599": 3, "59": 2); empty for a code
// without ADIF form.
std::string_view adif_band_name(std::string_view band_code);
struct AdifModeName {
  std::string_view mode, submode;
  size_t report_length = 0;
};
AdifModeName adif_mode_name(std::string_view mode_code);
// Mode code (3 characters) of an ADIF MODE/SUBMODE pair, any letter case,
// import-only modes included; empty when this log has no code for it.
std::string mode_code_of_adif(std::string_view mode, std::string_view submode);

// --- Writing ------------------------------------------------------------------

struct AdifExportContext {
  const CountryTable* countries = nullptr;  // COUNTRY names when no DXCC name
  const DxccMap* dxcc = nullptr;
  const ZoneIndex* zones = nullptr;  // CQZ and ITUZ of the QSOs with a zone
  // From the configuration, CP437; empty fields are left out.
  std::string station_callsign, my_gridsquare, my_name;
  std::string created;  // "YYYYMMDD HHMMSS" UTC
  std::string header_text;  // free first line (no "<"); a default when empty
};

// "YYYYMMDD HHMMSS" (UTC) of a time in seconds since the epoch.
std::string adif_timestamp(int64_t epoch_seconds);
// The context of a station: STATION_CALLSIGN, MY_GRIDSQUARE and MY_NAME
// (first name and surname) from its configuration.
AdifExportContext export_context(const ConfigRecord& config, const CountryTable* countries, const DxccMap* dxcc,
                                 int64_t epoch_seconds);

// The header: free text line, ADIF_VER, PROGRAMID, PROGRAMVERSION,
// CREATED_TIMESTAMP, <EOH>.
std::string adif_header(const AdifExportContext& ctx);
// One QSO as an ADIF record ending in <EOR> and a line break; empty when the
// record cannot leave as ADIF (a band code or date that is not valid).
std::string adif_record(const QsoRecord& q, const AdifExportContext& ctx);

struct AdifExport {
  std::string bytes;
  int written = 0;
  std::vector<int> left_out;  // indices (from 1) of the QSOs that could not be written
};
// Header plus one record per QSO. Records marked for deletion ("*") are left out.
AdifExport write_adif(const std::vector<QsoRecord>& qsos, const AdifExportContext& ctx);

// The stored two-digit year date "DD.MM.YY" as ADIF "YYYYMMDD" and the
// stored time "HHMM", a stored 2400 leaving as 0000 of the next day. Empty
// when the date or time is not valid.
struct AdifDateTime {
  std::string date, time;
};
AdifDateTime adif_date_time(std::string_view dd_mm_yy, std::string_view hhmm);
// The same into date[8] and time[4]; false when not valid.
bool adif_date_time_into(std::string_view dd_mm_yy, std::string_view hhmm, char* date, char* time);

// --- Reading ------------------------------------------------------------------

// Views into the bytes given to parse_adi, which must outlive them.
struct AdifField {
  std::string_view name;   // as written (any letter case)
  std::string_view value;  // the data bytes as found
};

struct AdifRecord {
  int number = 0;       // from 1 in file order
  uint64_t offset = 0;  // byte offset of the record's first field
  std::vector<AdifField> fields;
  // Value of a field, name compared in any letter case; nullopt when absent
  // or empty.
  std::optional<std::string_view> get(std::string_view upper_name) const;
};

struct AdiFile {
  AdiFile() = default;
  AdiFile(AdiFile&&) = default;
  AdiFile& operator=(AdiFile&&) = default;
  // Field values may point into decoded, so a copy would point into the
  // original's.
  AdiFile(const AdiFile&) = delete;
  AdiFile& operator=(const AdiFile&) = delete;

  bool has_header = false;
  // The fields before <EOH> (PROGRAMID, ADIF_VER ...); empty without a header.
  AdifRecord header;
  std::vector<AdifRecord> records;
  // A trailing record with fields but no <EOR> (left out); 0 when none.
  int unterminated_record = 0;
  // A file that cannot be read as ADI (a tag without ">", a length past the
  // end of the file, a length that is not a number): empty when readable.
  std::string error;
  bool ok() const { return error.empty(); }
  // ADX values with character references, decoded (UTF-8).
  std::deque<std::string> decoded;
};

// Tolerant reader: field names, EOH and EOR in any case, header optional,
// CR LF or LF, text between fields ignored. Lengths count bytes; when the
// data of a field with UTF-8 text is followed by something other than a tag,
// the length is tried again as a count of UTF-8 characters.
AdiFile parse_adi(std::string_view bytes);

// ADX: the elements of each <RECORD> inside <RECORDS>, field names as
// element names, &lt; &gt; &amp; &quot; &apos; and numeric references
// decoded; <APP> and <USERDEF> elements and the header ignored.
AdiFile parse_adx(std::string_view bytes);
// parse_adx for a file that begins (after blanks) with "<?xml" or "<ADX",
// else parse_adi.
AdiFile parse_adif(std::string_view bytes);

// A short code field (call, band, date, enumeration) as printable ASCII,
// upper case, trimmed.
std::string adif_code_text(std::string_view value);

// Band code of a record from its BAND (any case), else its FREQ in MHz;
// empty with *reason set when it has none here.
std::string band_code_of_record(std::optional<std::string_view> band, std::optional<std::string_view> freq,
                                std::string* reason);

// Text of an ADIF field (ASCII, UTF-8 or Latin-1) as CP437: valid UTF-8 is
// decoded, anything else is taken as Latin-1.
std::string cp437_from_adif_text(std::string_view text);

// --- Into this log ------------------------------------------------------------

struct QsoConversion {
  std::optional<QsoRecord> qso;  // set when the record is a QSO of this log
  std::string reason;            // why it is not (English, one line)
};

// One ADIF record through the rules of QSO entry: callsign upper case, at
// most 10 characters; QSO_DATE and TIME_ON (a 0000xx time becomes 2400 of
// the day before; seconds dropped); band from BAND, else FREQ; mode from
// MODE/SUBMODE; reports (with STX/SRX appended as the contest serial);
// locator from GRIDSQUARE (6 characters); notes from COMMENT, else NOTES,
// cut to 12; QSL fields; a report that is absent or empty is stored as none ("------"), unless a
// contest serial comes with it (then the entry report of the mode leads it);
// the country by find_country on the QSO's date; the slot.
QsoConversion qso_from_adif(const AdifRecord& r, const PrefixTable& prefixes);

// Key of the duplicate test: callsign, date, time, band and mode.
std::string duplicate_key(const QsoRecord& q);

struct ImportRefusal {
  int record = 0;  // ADIF record number, from 1
  std::string reason;
};

struct ImportPlan {
  std::vector<QsoRecord> accepted;  // to append, in file order
  int duplicates = 0;
  std::vector<ImportRefusal> refused;
  int not_imported_over_limit = 0;  // records left when the log reached kMaxQsos
};

// Converts every record of the file and sorts out duplicates (against the
// log's QSOs and earlier records of the file) and the QSO limit.
ImportPlan plan_import(const AdiFile& file, const std::vector<QsoRecord>& log, const PrefixTable& prefixes);

// A log as read before an import: its whole records and the file's length.
struct LogSnapshot {
  std::vector<QsoRecord> qsos;
  std::string bytes;      // the whole records (a partial last one left out)
  uint64_t file_size = 0;  // 0 when the log does not exist yet
  IoError error;
};
LogSnapshot read_log_snapshot(const std::filesystem::path& dir, std::string_view name);

struct ImportCommit {
  IoError error;         // set: the log is as it was
  std::string dx_error;  // the .dx file could not be rebuilt (it is removed)
};
// Appends the accepted QSOs all at once: the new log is written to a
// temporary file and renamed over the old one, so a failure or a kill at any
// moment leaves the old log or the whole new one. A log whose length changed
// since the snapshot (another session wrote to it) is left alone. Then the
// .dx file is rebuilt from the whole log once.
ImportCommit commit_import(const std::filesystem::path& dir, std::string_view name, const LogSnapshot& log,
                           const ImportPlan& plan);

}  // namespace exchange
