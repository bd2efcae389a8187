// kav_sky's outputs: the report (standard output, or standard error), the CSV
// and JSON files (written under a temporary name in their folder and renamed
// at the end, so that a failed or interrupted run leaves no partial file; or
// standard output), the progress bar.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "sky/kav_sky_header.h"
#include "sky/kav_sky_search.h"

namespace kavsky {

// Writes text to a stream; a failed write (a full disk, a closed pipe) stops
// with one line: "cannot write <what>: <reason>", e.g. "cannot write the
// report to standard output: No space left on device".
void write_checked(std::FILE* f, std::string_view text, std::string_view what);
// Flushes f, with the same stop on failure.
void flush_checked(std::FILE* f, std::string_view what);

// A file written whole or not at all. open() creates NAME's temporary
// sibling (stops with one line when it cannot); commit() renames it to NAME;
// the destructor, a stop or SIGINT/SIGTERM/SIGHUP removes it. NAME "-" is
// standard output, written as the dates come and flushed by commit().
class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();
  void open(const std::string& name, const char* what);  // what: "CSV", "JSON"
  bool is_open() const { return file_ != nullptr; }
  void write(std::string_view text) { write_checked(file_, text, where_); }
  void commit();

 private:
  std::string name_, temp_, what_, where_;
  std::FILE* file_ = nullptr;
  int slot_ = -1;
};

// Writes the report, the CSV and the JSON as the dates come, and the summary.
// report: the report's stream (stdout or stderr), or null to leave it out.
class Outputs : public Sink {
 public:
  Outputs(const Context& c, const Header& header, std::FILE* report, AtomicFile* csv, AtomicFile* json,
          bool progress_bar);
  void date(const DateRecord& r) override;
  void progress(double share_done, double dates_done) override;
  // The summary on standard output and at the end of the JSON; commits the files.
  void finish();

 private:
  void report_line(const DateRecord& r);
  void csv_line(const DateRecord& r);
  void json_record(const DateRecord& r);
  void say(std::string_view text);  // to the report, when there is one
  void erase_bar();                 // before a report line on the bar's terminal

  const Context& c_;
  std::FILE* report_;
  std::string report_where_;        // "the report to standard output"
  bool report_on_terminal_ = false;
  AtomicFile* csv_;
  AtomicFile* json_;
  bool bar_;
  bool bar_shown_ = false;
  double started_ = 0;
  bool first_json_ = true;
  long listed_ = 0, sky_fits_ = 0, classic_fits_ = 0, both_fit_ = 0;
  DateRecord closest_[5];
  int closest_count_ = 0;
  long decides_count_[2][7] = {};  // [0] sky only fits, [1] classic only; by body
  double decides_max_[2][7] = {};
  double decides_sum_[2][7] = {};
};

}  // namespace kavsky
