// kav_sky's outputs: the report (standard output, or standard error), the CSV
// and JSON files (written under a temporary name in their folder and renamed
// at the end, so that a failed or interrupted run leaves no partial file; or
// standard output), the progress bar.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "sky/candidates.h"
#include "sky/kav_sky_header.h"
#include "sky/kav_sky_rows.h"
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
// The program's entry point asks for this: SIGINT, SIGTERM and SIGHUP then
// remove the temporary files of the AtomicFiles open before the program ends
// as the signal says. A library caller (the Python module) keeps its own
// handlers.
void remove_partial_files_on_signals();

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();
  void open(const std::string& name, const char* what);  // what: "CSV", "JSON", "candidates", "chart"
  bool is_open() const { return file_ != nullptr; }
  const std::string& name() const { return name_; }  // as given, "-" for standard output
  void write(std::string_view text) { write_checked(file_, text, where_); }
  void commit();

 private:
  void release_slot();
  std::string name_, temp_, what_, where_;
  std::FILE* file_ = nullptr;
  int slot_ = -1;
};

// The output files of a search; null: not written.
struct OutputFiles {
  AtomicFile* csv = nullptr;
  AtomicFile* json = nullptr;
  AtomicFile* candidates = nullptr;
};

// Writes the report's lines as the dates come, and the summary; the CSV's
// and the JSON's rows go to spools as they come and to their files with
// their candidates' ranks at the end. report: the report's stream (stdout or
// stderr), or null to leave it out. top: the candidates the summary lists.
class Outputs : public Sink {
 public:
  Outputs(const Context& c, const Header& header, std::FILE* report, const OutputFiles& files, int top,
          bool progress_bar);
  void date(const DateRecord& r) override;
  void progress(double share_done, double dates_done) override;
  // Ranks the candidates; the summary on the report and at the end of the
  // JSON; writes the rows and the candidates; commits the files.
  void finish();

 private:
  void count(const DateRecord& r);
  void report_line(const DateRecord& r);
  std::string summary_text(nlohmann::ordered_json& decided) const;
  void finish_json(const nlohmann::ordered_json& decided, const std::vector<sky::Candidate>& ranked);
  void say(std::string_view text);  // to the report, when there is one
  void erase_bar();                 // before a report line on the bar's terminal

  const Context& c_;
  std::FILE* report_;
  std::string report_where_;        // "the report to standard output"
  bool report_on_terminal_ = false;
  AtomicFile* csv_;
  AtomicFile* json_;
  AtomicFile* candidates_file_;
  int top_;
  sky::CandidateGrouper grouper_;
  DateSpool csv_rows_, json_rows_;
  RowParts parts_;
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
