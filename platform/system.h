// The command interpreter and the hand-over to another program, and the
// settings that map the PC's devices to this machine.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs the user's shell interactively, after showing banner (UTF-8 lines)
  // on the normal terminal; returns when the user leaves it.
  virtual void run_interactive(const std::string& banner) = 0;
  // Bytes of free memory, for the shell escape's message.
  virtual long long free_memory() = 0;
};

class SystemShell : public Shell {
 public:
  void run_interactive(const std::string& banner) override;
  long long free_memory() override;
};

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Replaces this program by `program` (installed beside this one), in the
  // same directory. Returns only on failure, with the reason.
  virtual std::string exec_program(const std::string& program) = 0;
};

class ExecLauncher : public Launcher {
 public:
  explicit ExecLauncher(std::filesystem::path self_dir) : self_dir_(std::move(self_dir)) {}
  std::string exec_program(const std::string& program) override;

 private:
  std::filesystem::path self_dir_;
};

// Settings from the environment (documented in the README).
struct Settings {
  std::filesystem::path drive_a;   // RIVANTO_DRIVE_A, backup target of drive A
  std::filesystem::path drive_b;   // RIVANTO_DRIVE_B
  std::string printer;             // RIVANTO_PRINTER: "cups:QUEUE" or a spool file path
  std::string com1 = "/dev/ttyS0"; // RIVANTO_COM1
  std::string com2 = "/dev/ttyS1"; // RIVANTO_COM2
  bool bell = true;                // RIVANTO_BELL=off silences the terminal bell
  // RIVANTO_SCP: MASTER.SCP of the callsign window of QSO entry (Debian's
  // hamradio-files copy by default).
  std::filesystem::path scp_file = "/usr/share/hamradio-files/MASTER.SCP";
  bool cluster_login_auto = false; // RIVANTO_CLUSTER_LOGIN=auto: a network node's login prompt gets own_call
  int rig_model = 0;               // RIVANTO_RIG_MODEL: hamlib model number; 0 = no radio
  std::string rig_port;            // RIVANTO_RIG_PORT: serial device, or HOST:PORT for model 2
  int rig_speed = 0;               // RIVANTO_RIG_SPEED: baud; 0 = the model's default
  std::string udp;                 // RIVANTO_UDP: PORT or ADDR:PORT of the digital-mode programs; empty = none

  static Settings from_environment();
};
