// Output files written whole or not at all, and checked writes: a file is
// written under a temporary name beside its target and put in place at the
// end, so that a failed or interrupted run leaves an older file as it was.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace io {

// Writes text to a stream; a failed write (a full disk, a closed pipe) stops
// with one line: "cannot write <what>: <reason>", e.g. "cannot write the
// report to standard output: No space left on device".
void write_checked(std::FILE* f, std::string_view text, std::string_view what);
// Flushes f, with the same stop on failure.
void flush_checked(std::FILE* f, std::string_view what);

// A program's entry point asks for this: SIGINT, SIGTERM and SIGHUP then
// remove the temporary files of the AtomicFiles open before the program ends
// as the signal says. A library caller (the Python module) keeps its own
// handlers.
void remove_partial_files_on_signals();

// A file written whole or not at all. open() creates NAME's temporary
// sibling (stops with one line when it cannot); commit() renames it to NAME;
// the destructor, a stop or a signal (above) removes it. NAME "-" is
// standard output, written as the text comes and flushed by commit().
class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();
  void open(const std::string& name, const char* what);  // what: "CSV", "JSON", "chart", ... for messages
  bool is_open() const { return file_ != nullptr; }
  const std::string& name() const { return name_; }  // as given, "-" for standard output
  void write(std::string_view text) { write_checked(file_, text, where_); }
  void commit();
  // The folder where a scratch file for this output belongs (the target's),
  // or "" for standard output.
  std::string scratch_folder() const;

 private:
  void release_slot();
  std::string name_, temp_, what_, where_;
  std::FILE* file_ = nullptr;
  int slot_ = -1;
};

}  // namespace io
