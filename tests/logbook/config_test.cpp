/*
 * Checks the 184-byte configuration record from its byte layout to its file rivanto.ini, then the
 * dialog that edits it, the summary that shows it and what happens when saving fails. Dialog tests
 * first queue keys and screen checks on the headless console, then call edit_config, which works
 * through that queue, so a script must be complete before the call. The checks queued with then()
 * run in the middle of the dialog, at their place between the keys. Save tests put another
 * FileSystem in place of the real one, or take away write permission, and compare the file on disk
 * with the record in memory.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "common/config_record.h"
#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/locator.h"
#include "common/station_files.h"
#include "logbook/core/config.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/ui.h"
#include "support/station.h"

namespace fs = std::filesystem;

namespace {

// The length is passed to the string constructor, so zero bytes inside the range are kept. Nothing
// checks the range: off + n must stay within the 184 bytes.
std::string bytes_at(const ConfigRecord::Bytes& b, size_t off, size_t n) {
  return std::string(reinterpret_cast<const char*>(b.data()) + off, n);
}

// --- The record -----------------------------------------------------------------

TEST(ConfigRecord, FieldsSitAtTheirOffsetsAndRoundTrip) {
  // The fields set here fill the record without gaps: 144 bytes of text and single characters, six
  // two-byte numbers up to 156, then 2 + 12 + 2 + 12 bytes of text up to 184. A field that moves
  // or changes size therefore breaks the checks after it.
  ConfigRecord c;
  fixed::set(c.own_call, "IK0ABC/P");
  fixed::set(c.own_locator, "JN61FV");
  fixed::set(c.first_name, "MARIO");
  fixed::set(c.surname, "ROSSI");
  fixed::set(c.address, "VIA ROMA 1");
  fixed::set(c.city, "00100 ROMA RM");
  fixed::set(c.nation, "ITALIA");
  fixed::set(c.current_file, "PROVA");
  c.com_port = '2';
  fixed::set(c.com_speed, "19200");
  c.start_tnc = 'S';
  c.stop_tnc = 'N';
  c.auto_reconnect = 'S';
  c.video_mode = 'C';
  // True is stored as -1, which gives the two bytes FF FF; false is 00 00.
  c.opt_dupe_check = -1;
  c.opt_accept_dupe = 0;
  c.opt_compute_qrb = -1;
  // 0x1234 has two different bytes, so the file must hold 34 12, low byte first. The flags could
  // not show this, as their two bytes are equal.
  c.opt_serial_number = 0x1234;  // shows the byte order
  c.opt_real_time = -1;
  c.opt_set_clock = 0;
  fixed::set(c.contest_loc, "JN");
  fixed::set(c.contest_notes, "CONTEST");
  fixed::set(c.default_loc, "JM");
  fixed::set(c.default_notes, "NOTE");

  const ConfigRecord::Bytes b = c.to_bytes();
  ASSERT_EQ(b.size(), 184u);
  EXPECT_EQ(bytes_at(b, 0, 10), "IK0ABC/P  ");
  EXPECT_EQ(bytes_at(b, 10, 6), "JN61FV");
  EXPECT_EQ(bytes_at(b, 16, 15), "MARIO          ");
  EXPECT_EQ(bytes_at(b, 31, 15), "ROSSI          ");
  EXPECT_EQ(bytes_at(b, 46, 30), fixed::pad("VIA ROMA 1", 30));
  EXPECT_EQ(bytes_at(b, 76, 30), fixed::pad("00100 ROMA RM", 30));
  EXPECT_EQ(bytes_at(b, 106, 20), fixed::pad("ITALIA", 20));
  EXPECT_EQ(bytes_at(b, 126, 8), "PROVA   ");
  EXPECT_EQ(bytes_at(b, 134, 1), "2");
  EXPECT_EQ(bytes_at(b, 135, 5), "19200");
  // Four one-character fields in a row: start_tnc, stop_tnc, auto_reconnect and video_mode.
  EXPECT_EQ(bytes_at(b, 140, 4), "SNSC");
  // Six numbers of two bytes: -1, 0, -1, 0x1234, -1, 0. The length 12 is needed because the
  // literal contains zero bytes; without it the string would end after the first two.
  EXPECT_EQ(bytes_at(b, 144, 12), std::string("\xFF\xFF\x00\x00\xFF\xFF\x34\x12\xFF\xFF\x00\x00", 12));
  EXPECT_EQ(bytes_at(b, 156, 2), "JN");
  EXPECT_EQ(bytes_at(b, 158, 12), "CONTEST     ");
  EXPECT_EQ(bytes_at(b, 170, 2), "JM");
  EXPECT_EQ(bytes_at(b, 172, 12), "NOTE        ");

  EXPECT_EQ(ConfigRecord::from_bytes(b.data()), c);

  // Through the file, keeping a second record that is not ours.
  TestStation ts;
  const std::string second(184, 'Z');
  ts.write_file("rivanto.ini", std::string(184, 'A') + second);
  // A false result means success here, the reverse of save_config, which returns true when the
  // file was written.
  ASSERT_FALSE(write_config_file(ts.dir(), c));
  EXPECT_EQ(read_config_file(ts.dir()), c);
  const std::string file = ts.read_file("rivanto.ini");
  // Two records of 184 bytes: the write replaces the first in place and neither cuts the file nor
  // lengthens it.
  ASSERT_EQ(file.size(), 368u);
  EXPECT_EQ(file.substr(184), second);
}

TEST(ConfigRecord, MissingOrShortFileReadsAsZeros) {
  TestStation ts;
  // The temporary array lives until the end of this statement, so the pointer is valid while
  // from_bytes reads it.
  const ConfigRecord zero = ConfigRecord::from_bytes(std::array<uint8_t, 184>{}.data());
  EXPECT_EQ(read_config_file(ts.dir()), zero);

  // These are 12 bytes: 10 fill the call and 2 begin the locator. What the file lacks reads as
  // zero bytes, not as blanks, hence the four zeros after JN below.
  ts.write_file("rivanto.ini", "I0ABC     JN");  // the call and two characters of the locator
  ConfigRecord got = read_config_file(ts.dir());
  EXPECT_EQ(fixed::raw(got.own_call), "I0ABC     ");
  EXPECT_EQ(fixed::raw(got.own_locator), std::string("JN\0\0\0\0", 6));
  EXPECT_EQ(got.video_mode, '\0');
  EXPECT_EQ(got.opt_real_time, 0);
}

TEST(ConfigLoad, EmptyConfigurationGivesMonochromeAndNoLogName) {
  TestStation ts;
  // No rivanto.ini was written, so the record is all zeros. A video_mode of zero is not 'C' and
  // gives the monochrome palette, and a current_file of zeros gives an empty log name.
  load_config(ts.st);
  EXPECT_FALSE(ts.st.palette.colour);
  EXPECT_EQ(ts.st.palette.entry[kBlue], 0);
  EXPECT_EQ(ts.st.log_name, "");
  EXPECT_EQ(ts.text(1, 66, 10), "══════════");  // load_config hides the clock
  // The summary still shows every row.
  show_config_summary(ts.st);
  EXPECT_EQ(ts.text(19, 22, 25), "File da esaminare :  .LOG");
  EXPECT_EQ(ts.text(21, 22, 34), "Video             :  MONOCROMATICO");
}

// --- The dialog ----------------------------------------------------------------------

class ConfigDialog : public ::testing::Test {
 protected:
  HeadlessConsole& keys() { return ts.console; }
  // Enter after a typed text.
  HeadlessConsole& answer(const std::string& text) { return keys().type(text).press(key::kEnter); }
  // Steps 3 to 7 unchanged.
  void keep_names() {
    // One Enter each for first name, surname, address, city and nation. The call and the locator
    // come before them and need their own two keys.
    for (int k = 0; k < 5; ++k) keys().press(key::kEnter);
  }
  // The check runs later, inside edit_config, so row, column and text are captured by value. The
  // width is counted in screen cells after conversion to CP437, not in UTF-8 bytes: "Città ?" is 8
  // bytes but 7 cells.
  std::function<void()> expect_row(int r, int col, const std::string& text) {
    return [this, r, col, text] {
      EXPECT_EQ(ts.text(r, col, static_cast<int>(cp437::from_utf8(text).size())), text) << "row " << r;
    };
  }

  TestStation ts;
  // Must stay below ts, because members are initialised in the order they are declared. Being a
  // reference, it shows the answers as soon as the dialog stores them.
  ConfigRecord& c = ts.st.config;
};

TEST_F(ConfigDialog, AllStepsStoreCapitalsAndTrimmedNames) {
  keys().then(expect_row(13, 33, " Configurazione "))
      .then(expect_row(15, 21, "Digita il nominativo (max. 10 caratteri)."))
      .then(expect_row(17, 30, "Nominativo ?"))
      .then(expect_row(17, 43, "I0ABC■"))
      .press(key::kBackspace)
      .press(key::kBackspace)
      .press(key::kBackspace)
      .press(key::kBackspace)
      .press(key::kBackspace);
  answer("ik0xyz");
  keys().then(expect_row(17, 25, "W.W. locator completo ?")).then(expect_row(17, 49, "JN61FV"));
  // A field opens with the stored text and typing adds to it, so the six characters of JN61FV are
  // erased first.
  for (int k = 0; k < 6; ++k) keys().press(key::kBackspace);
  answer("jn45ab");
  keys().then(expect_row(17, 28, "Nome ?")).then(expect_row(17, 35, "MARIO"));
  for (int k = 0; k < 5; ++k) keys().press(key::kBackspace);
  answer("  luigi  ");
  keys().then(expect_row(17, 27, "Cognome ?"));
  // Enter alone accepts the text already in the field, so ROSSI must survive.
  answer("");
  keys().then(expect_row(17, 20, "Indirizzo ?"));
  answer(" via roma 1");
  keys().then(expect_row(15, 12, "Digita il CAP, la città e la provincia (max. 30 caratteri).")).then(expect_row(17, 23, "Città ?"));
  answer("00100 roma");
  keys().then(expect_row(17, 26, "Nazione ?"));
  answer("italia");
  keys().then(expect_row(18, 37, "COM ?")).then(expect_row(16, 22, "(1 o 2 oppure 0 se non usi il packet)"));
  answer("1");
  keys().then(expect_row(18, 34, "Velocità ?")).then(expect_row(18, 45, "■"));
  answer("9600");
  // From here on a single key answers each question, without Enter.
  keys().then(expect_row(17, 19, "entri nella finestra packet (S/N) ?")).then(expect_row(17, 55, "■")).type("s");
  keys().then(expect_row(17, 19, "esci dalla finestra packet (S/N) ?")).then(expect_row(17, 54, "■")).type("n");
  // A y counts as yes and is stored as 'S', as checked below.
  keys().then(expect_row(18, 13, "(se SI ricorda che potrai disconnettere solo tramite F9)"))
      .then(expect_row(16, 56, "■"))
      .type("y");
  // The x is passed over without a beep and the question stays open; the m then answers it.
  keys().then(expect_row(16, 20, "Video a Colori o Monocromatico (C/M) ?")).then(expect_row(16, 59, "■")).type("xm");

  edit_config(ts.st);
  // Keys left over would mean that the dialog ended before the script did.
  EXPECT_EQ(keys().keys_left(), 0u);
  EXPECT_EQ(ts.console.sounds, 0);
  EXPECT_EQ(fixed::raw(c.own_call), "IK0XYZ    ");
  EXPECT_EQ(fixed::raw(c.own_locator), "JN45AB");
  EXPECT_EQ(fixed::raw(c.first_name), fixed::pad("LUIGI", 15));
  EXPECT_EQ(fixed::raw(c.surname), fixed::pad("ROSSI", 15));
  EXPECT_EQ(fixed::raw(c.address), fixed::pad("VIA ROMA 1", 30));
  EXPECT_EQ(fixed::raw(c.city), fixed::pad("00100 ROMA", 30));
  EXPECT_EQ(fixed::raw(c.nation), fixed::pad("ITALIA", 20));
  EXPECT_EQ(c.com_port, '1');
  EXPECT_EQ(fixed::raw(c.com_speed), "9600 ");
  EXPECT_EQ(c.start_tnc, 'S');
  EXPECT_EQ(c.stop_tnc, 'N');
  EXPECT_EQ(c.auto_reconnect, 'S');
  EXPECT_EQ(c.video_mode, 'M');
  // The home position follows the new locator at once.
  EXPECT_DOUBLE_EQ(ts.st.home.home_lon, set_home_position("JN45AB").home_lon);
  EXPECT_DOUBLE_EQ(ts.st.home.home_lat, set_home_position("JN45AB").home_lat);
}

TEST_F(ConfigDialog, PortZeroSkipsSpeedAndPacketQuestions) {
  c.com_port = '2';
  fixed::set(c.com_speed, "1200");
  keys().press(key::kEnter).press(key::kEnter);
  keep_names();
  keys().then(expect_row(18, 43, "2■")).press(key::kBackspace);
  answer("");  // empty: beep, asked again
  keys().then(expect_row(18, 43, "2■")).press(key::kBackspace);  // asked again with the stored port
  // Port 0 is stored as '-' and the speed as "-----", replacing the 1200 set above. The speed and
  // the three S/N questions are skipped, so the next key already answers the video question.
  answer("0");
  keys().then(expect_row(16, 20, "Video a Colori o Monocromatico (C/M) ?")).type("c");
  edit_config(ts.st);
  EXPECT_EQ(keys().keys_left(), 0u);
  EXPECT_EQ(ts.console.sounds, 1);
  EXPECT_EQ(c.com_port, '-');
  EXPECT_EQ(fixed::raw(c.com_speed), "-----");
  EXPECT_EQ(c.video_mode, 'C');
}

TEST_F(ConfigDialog, SpeedsOutsideTheListBeepAndAskAgain) {
  c.com_port = '1';
  keys().press(key::kEnter).press(key::kEnter);
  keep_names();
  keys().then(expect_row(18, 43, "1■")).press(key::kEnter);
  keys().then(expect_row(18, 45, "■"));  // "-----" shows as an empty field
  // 300 and 38400 are refused with one beep each, which makes the two sounds counted below; 2400
  // is accepted.
  answer("300");
  keys().then(expect_row(18, 45, "■"));
  answer("38400");
  answer("2400");
  // Three answers to the packet questions, then one for the video.
  keys().type("NNN").type("C");
  edit_config(ts.st);
  EXPECT_EQ(keys().keys_left(), 0u);
  EXPECT_EQ(ts.console.sounds, 2);
  EXPECT_EQ(fixed::raw(c.com_speed), "2400 ");
  EXPECT_EQ(c.start_tnc, 'N');
}

TEST_F(ConfigDialog, LocatorMustEndUpWithSixCharacters) {
  const std::string qra = "1GF23C";  // area digit 1: an old QRA locator
  // The expected value comes from the conversion function itself, so this test checks that the
  // dialog converts and stores the result, not that the conversion is right.
  const std::string ww = convert_qra_locator(qra);
  ASSERT_EQ(ww.size(), 6u);
  keys().press(key::kEnter);
  for (int k = 0; k < 6; ++k) keys().press(key::kBackspace);
  answer("JN61");  // a valid square: refused without a beep
  keys().then(expect_row(17, 49, "JN61FV■")).then([&] { EXPECT_EQ(ts.console.sounds, 0); });
  for (int k = 0; k < 6; ++k) keys().press(key::kBackspace);
  answer("JS61FW");  // not a locator: check_locator beeps
  keys().then(expect_row(17, 49, "JN61FV■")).then([&] { EXPECT_EQ(ts.console.sounds, 1); });
  for (int k = 0; k < 6; ++k) keys().press(key::kBackspace);
  keys().type("jn6").press(key::kF1).type("1").press(key::kLeft);  // F1 and Left re-open with the text
  // Four Backspaces, one of them on the next line, clear the JN61 left by the re-opened field.
  keys().then(expect_row(17, 49, "JN61■")).press(key::kBackspace).press(key::kBackspace).press(key::kBackspace);
  keys().press(key::kBackspace);
  answer(qra);
  keys().press(key::kEsc);  // at the name: the dialog ends, the locator stays
  edit_config(ts.st);
  EXPECT_EQ(keys().keys_left(), 0u);
  EXPECT_EQ(fixed::raw(c.own_locator), ww);
  EXPECT_EQ(fixed::raw(c.first_name), fixed::pad("MARIO", 15));
}

TEST_F(ConfigDialog, EscKeepsWhatWasAlreadyAnswered) {
  for (int k = 0; k < 5; ++k) keys().press(key::kBackspace);
  answer("IZ9ZZZ");
  keys().press(key::kEsc);
  // The keys are only queued so far, so this copy still holds the values from before the dialog.
  const ConfigRecord before = c;
  edit_config(ts.st);
  EXPECT_EQ(fixed::text(c.own_call), "IZ9ZZZ");
  EXPECT_EQ(c.own_locator, before.own_locator);
  EXPECT_EQ(c.video_mode, 'C');
}

// --- The summary ------------------------------------------------------------------------

TEST(ConfigSummary, RowsLabelsAndValues) {
  TestStation ts;
  fixed::set(ts.st.config.address, "VIA ROMA 1");
  fixed::set(ts.st.config.city, "00100 ROMA RM");
  fixed::set(ts.st.config.nation, "ITALIA");
  show_config_summary(ts.st);
  // Columns 2 to 79, the whole width between the two sides of the frame.
  EXPECT_EQ(ts.text(12, 2, 78), std::string(78, ' '));
  // Each row from column 22 to the frame.
  auto row = [&](int r) { return fixed::rtrim(ts.text(r, 22, 57)); };
  EXPECT_EQ(row(13), "Nominativo        :  I0ABC");
  EXPECT_EQ(row(14), "Nome e cognome    :  MARIO ROSSI");
  EXPECT_EQ(row(15), "Indirizzo         :  VIA ROMA 1");
  EXPECT_EQ(row(16), "Città             :  00100 ROMA RM");
  EXPECT_EQ(row(17), "Nazione           :  ITALIA");
  EXPECT_EQ(row(18), "Locator           :  JN61FV");
  EXPECT_EQ(row(19), "File da esaminare :  PROVA.LOG");
  EXPECT_EQ(row(20), "Porta seriale     :  COM- a ----- baud");
  EXPECT_EQ(row(21), "Video             :  COLORE");
  // The high digit of an attribute is the background, 1 for blue, and the low digit the text
  // colour. Labels with their colon and blanks take 21 cells, so a value starts at column 22 + 21
  // = 43.
  EXPECT_EQ(ts.screen().attr(13, 22), 0x1B);  // labels light cyan on blue
  EXPECT_EQ(ts.screen().attr(13, 43), 0x1E);  // values yellow on blue
  EXPECT_EQ(ts.screen().attr(12, 2), 0x1F);   // blanks bright white on blue
}

// --- Saving ------------------------------------------------------------------------------

// Fails every creation of a file in the station directory, as a read-only
// directory does.
class ReadOnlyDisk : public FileSystem {
 public:
  // Opens without O_CREAT go through to the real file system, so existing files can still be read
  // while the fault is in place.
  int open(const char* path, int flags, mode_t mode) override {
    if (flags & O_CREAT) {
      errno = EROFS;
      return -1;
    }
    return FileSystem::open(path, flags, mode);
  }
};

// Must run while the message is on the screen, so callers queue it before the key that closes it.
// Rows 16 and 17, cause and advice, depend on the error and are left to the caller.
void expect_save_message(TestStation& ts) {
  EXPECT_EQ(ts.text(13, 35, 12), " ATTENZIONE ");
  EXPECT_EQ(ts.text(15, 12, 42), "Non riesco a scrivere il file RIVANTO.INI:");
  EXPECT_EQ(ts.text(18, 12, 56), "Le modifiche valgono solo fino all'uscita dal programma.");
}

TEST(ConfigSave, FailureShowsWhyAndKeepsTheAnswersInMemory) {
  TestStation ts;
  // Saved before the faulty disk is put in place, so that there is a file whose contents can be
  // compared afterwards.
  ts.save_config();
  const std::string on_disk = ts.read_file("rivanto.ini");
  ReadOnlyDisk disk;
  // Declared after disk and so destroyed before it: the guard does not outlive the object it
  // points to.
  ScopedFileSystem guard(&disk);
  ts.console
      .then([&] {
        expect_save_message(ts);
        EXPECT_EQ(ts.text(16, 12, 35), "Causa: disco protetto in scrittura.");
        EXPECT_EQ(ts.text(17, 12, 46), "Togli la protezione dalla scrittura del disco.");
      })
      .press(key::kEsc);
  EXPECT_FALSE(save_config(ts.st));
  EXPECT_EQ(ts.console.sounds, 1);
  EXPECT_EQ(ts.read_file("rivanto.ini"), on_disk);
}

TEST(ConfigSave, FullOrFailingDiskKeepsTheFileAndTheNextSaveWritesIt) {
  for (const auto& [err, cause] : {std::pair{ENOSPC, "Causa: disco pieno."}, std::pair{EIO, "Causa: errore del disco."}}) {
    SCOPED_TRACE(cause);
    TestStation ts;
    ts.save_config();
    const std::string on_disk = ts.read_file("rivanto.ini");
    DiskFault disk(err);
    ScopedFileSystem guard(&disk);
    fixed::set(ts.st.config.own_call, "IZ9ZZZ");
    // A structured binding cannot be captured portably by a default capture before C++20, hence
    // cause = cause. Its byte length serves as the width because these texts are plain ASCII.
    ts.console.then([&, cause = cause] { EXPECT_EQ(ts.text(16, 12, static_cast<int>(std::strlen(cause))), cause); })
        .press(key::kEsc);
    EXPECT_FALSE(save_config(ts.st));
    EXPECT_EQ(ts.read_file("rivanto.ini"), on_disk);
    // A failed save must not leave a temporary file behind.
    for (const auto& e : fs::directory_iterator(ts.dir()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    // The same save now succeeds with the call still held in memory, and without a message: the
    // single Esc was used up by the failure.
    disk.armed = false;
    EXPECT_TRUE(save_config(ts.st));
    EXPECT_EQ(fixed::text(read_config_file(ts.dir()).own_call), "IZ9ZZZ");
    EXPECT_EQ(ts.console.keys_left(), 0u);
  }
}

TEST(ConfigSave, ReadOnlyStationDirectory) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  TestStation ts;
  ts.save_config();
  // Read and search permission let existing files be opened, but without write permission no file
  // can be created or renamed in the directory.
  fs::permissions(ts.dir(), fs::perms::owner_read | fs::perms::owner_exec);
  ts.console.then([&] { expect_save_message(ts); }).press(key::kEsc);
  fixed::set(ts.st.config.own_call, "IZ9ZZZ");
  // The result is kept for later so that write permission returns straight after the save, before
  // the checks and before ts is destroyed. Files cannot be removed from a directory without it.
  const bool saved = save_config(ts.st);
  fs::permissions(ts.dir(), fs::perms::owner_all);
  EXPECT_FALSE(saved);
  EXPECT_EQ(fixed::text(read_config_file(ts.dir()).own_call), "I0ABC");
}

}  // namespace
