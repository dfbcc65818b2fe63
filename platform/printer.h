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
  // Ends the print run (a CUPS job is submitted here). On failure the run is
  // kept, so the caller may call end_job again to retry.
  virtual PrinterError end_job() { return PrinterError::kNone; }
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

// Collects a print run and hands it to `lp -d QUEUE -o raw` (started without
// a shell, the run on its standard input). lp missing, failing or refusing
// the queue makes end_job fail with kFault.
class CupsPrinter : public Printer {
 public:
  explicit CupsPrinter(std::string queue) : queue_(std::move(queue)) {}
  void begin_job() override { job_.clear(); }
  PrinterError write(std::string_view bytes) override;
  PrinterError end_job() override;

 private:
  std::string queue_;
  std::string job_;
};

// A printer held in memory, for tests: fails the next `fail_next` writes.
class MemoryPrinter : public Printer {
 public:
  void begin_job() override { ++jobs_begun; }
  PrinterError end_job() override {
    ++jobs_ended;
    return PrinterError::kNone;
  }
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
  int jobs_begun = 0;
  int jobs_ended = 0;
};
