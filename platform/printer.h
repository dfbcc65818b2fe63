// The line printer. Print output is the bytes a printer receives (CP437, CR
// LF, ESC "W" 1/0, form feed). By default they are appended to a spool file
// in the station directory; a setting sends each print run to a CUPS queue.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// Device error codes the printer-not-ready dialog answers.
enum class PrinterError { kNone = 0, kTimeout = 24, kFault = 25, kOutOfPaper = 27 };

class Printer {
 public:
  virtual ~Printer() = default;
  // Starts a print run (a job); bytes follow with write.
  virtual void begin_job() {}
  // Sends bytes; on failure nothing of them counts as printed and the caller
  // may retry the same write.
  virtual PrinterError write(std::string_view bytes) = 0;
  // Ends the print run (a CUPS job is submitted here).
  virtual void end_job() {}
};

// Appends to a spool file.
class SpoolPrinter : public Printer {
 public:
  explicit SpoolPrinter(std::filesystem::path file) : file_(std::move(file)) {}
  PrinterError write(std::string_view bytes) override;
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

// Collects a print run and hands it to `lp -d QUEUE` (started without a shell).
class CupsPrinter : public Printer {
 public:
  explicit CupsPrinter(std::string queue) : queue_(std::move(queue)) {}
  void begin_job() override { job_.clear(); }
  PrinterError write(std::string_view bytes) override;
  void end_job() override;

 private:
  std::string queue_;
  std::string job_;
};

// A printer held in memory, for tests: fails the next `fail_next` writes.
class MemoryPrinter : public Printer {
 public:
  PrinterError write(std::string_view bytes) override {
    ++attempts;
    if (fail_next > 0) {
      --fail_next;
      return PrinterError::kTimeout;
    }
    data.append(bytes);
    return PrinterError::kNone;
  }
  std::string data;
  int fail_next = 0;
  int attempts = 0;
};
