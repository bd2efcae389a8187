// Output files that land where the user pointed them, written whole or not at
// all where the target allows it.
//
// NAME is followed through its symbolic links (chains and relative links too)
// to the real target, and written by what that target is:
//   - a regular file, existing or new: a temporary file beside the real
//     target, renamed over it at commit(). It takes the old file's mode, and
//     its owner and group where the system permits; the links stay links.
//     An existing file is written only if it may be written (a read-only
//     report is not replaced).
//   - a regular file with more than one hard link: the text goes to an
//     unnamed scratch file and is copied into the file itself at commit(), so
//     that every name sees the new text and the old text stays whole until
//     then. (The copy is not atomic: a crash in the middle of it leaves the
//     file cut short.) A file in a folder where no temporary file can be
//     made, but which itself may be written, is written the same way.
//   - a character or block device, a named pipe or a socket: written straight
//     through, never renamed, truncated or removed. A named pipe's open()
//     waits for its reader, as a shell's redirection does.
//   - a directory, a target in a missing folder, one that may not be written:
//     open() stops with one line naming the file and the reason.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace io {

// Writes text to a stream; a failed write (a full disk, a closed pipe) stops
// with one line "cannot write <what>: <reason>", e.g. "cannot write the
// report to standard output: No space left on device".
void write_checked(std::FILE* f, std::string_view text, std::string_view what);
// Flushes f, with the same stop on failure.
void flush_checked(std::FILE* f, std::string_view what);

// A program's entry point asks for this: SIGINT, SIGTERM and SIGHUP then
// remove the temporary files of the AtomicFiles open before the program ends
// as the signal says (through the handler that was in place before, if any:
// io::run_program's still writes out the units). A signal ignored when the
// first file is opened (nohup) stays ignored. A library caller (a Python
// module) keeps its own handlers.
void remove_partial_files_on_signals();

// An unnamed scratch file for reading and writing, made in `folder` and
// removed from it at once, so that no way out of the program leaves it
// behind; with folder "", or when none can be made there, in the system's
// temporary folder. Returns its descriptor, or -1 with errno set.
int open_scratch_file(const std::string& folder);

class AtomicFile {
 public:
  // How failures are reported: one line "cannot write the <what> file
  // <name>: <reason>" (io::fail_line), or, for the classic programs, the
  // run-time error report F1002 OPEN(<name>) for a failure in open() and
  // F3001 WRITE(<name>) for one in write() or commit() (io::fail).
  enum class Reports { OneLine, RunTimeError };

  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // A file not committed goes (its temporary file), the target untouched; a
  // device, pipe or socket keeps what went through.
  ~AtomicFile();

  // what: "CSV", "JSON", "candidates", "chart", ... for messages. NAME "-" is
  // standard output, written as the text comes and flushed by commit().
  void open(const std::string& name, const char* what, Reports reports = Reports::OneLine);
  bool is_open() const { return file_ != nullptr; }
  const std::string& name() const { return name_; }  // as given, "-" for standard output
  void write(std::string_view text);
  // Puts the file in place; stops on failure as Reports says.
  void commit();
  // The folder where a scratch file for this output should be made (the real
  // target's folder, links followed), or "" when the output is standard
  // output, a device, a pipe or a socket, or its folder takes no new file.
  std::string scratch_folder() const;

 private:
  enum class Way { Stdout, Rename, Copy, Through };
  [[noreturn]] void fail(const std::string& reason, bool opening);
  void discard();
  void release_slot();

  std::string name_, what_, where_;
  Reports reports_ = Reports::OneLine;
  Way way_ = Way::Stdout;
  std::string real_;    // the target, links followed (Rename, Copy)
  std::string folder_;  // its folder
  std::string temp_;    // Rename: the temporary file
  std::FILE* file_ = nullptr;
  int target_fd_ = -1;  // Copy: the target, open for writing
  int slot_ = -1;       // the temporary file's slot for the signal handler
};

}  // namespace io
