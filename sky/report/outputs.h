// A search's outputs as the dates come: the report (a stream the caller
// gives: standard output, or standard error), the CSV and JSON files (through
// io::AtomicFile, so that a failed or interrupted run leaves no partial
// file), the candidates' CSV, the progress bar.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "io/atomic_file.h"
#include "sky/report/header.h"
#include "sky/report/json.h"
#include "sky/report/rows.h"
#include "sky/search/candidates.h"
#include "sky/search/model.h"

namespace sky {

// The output files of a search; null: not written.
struct OutputFiles {
  io::AtomicFile* csv = nullptr;
  io::AtomicFile* json = nullptr;
  io::AtomicFile* candidates = nullptr;
};

// Writes the report's lines as the dates come, and the summary; the CSV's
// and the JSON's rows go to spools as they come and to their files with
// their candidates' ranks at the end. report: the report's stream, or null
// to leave it out. bar: the progress bar's terminal (standard error), or
// null for none. top: the candidates the summary lists.
class Outputs : public Sink {
 public:
  Outputs(const Context& c, const Header& header, std::FILE* report, const OutputFiles& files, int top,
          std::FILE* bar);
  void date(const DateRecord& r) override;
  void progress(double share_done, double dates_done) override;
  // Ranks the candidates; the summary on the report and at the end of the
  // JSON; writes the rows and the candidates; commits the files.
  void finish();

 private:
  void count(const DateRecord& r);
  void report_line(const DateRecord& r);
  std::string summary_text() const;
  void finish_json(const std::vector<Candidate>& ranked);
  void say(std::string_view text);  // to the report, when there is one
  void erase_bar();                 // before a report line on the bar's terminal

  const Context& c_;
  std::FILE* report_;
  std::string report_where_;        // "the report to standard output"
  bool report_on_terminal_ = false;
  io::AtomicFile* csv_;
  io::AtomicFile* json_;
  io::AtomicFile* candidates_file_;
  int top_;
  CandidateGrouper grouper_;
  DateSpool csv_rows_, json_rows_;
  RowParts parts_;
  std::FILE* bar_;
  bool bar_shown_ = false;
  double started_ = 0;
  bool first_json_ = true;
  Summary summary_;
  DateRecord closest_[5];
  int closest_count_ = 0;
};

}  // namespace sky
