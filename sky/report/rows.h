// The per-date rows of the CSV, and the spool in which the rows of both the
// CSV and the JSON wait for their candidates' ranks.
//
// A row's candidate (the rank of its run of dates) is known only when the
// search has ended, and a search may list 1.8 million dates: the rows are
// made in two parts, before and after the rank, kept in a spool file as the
// dates come, and written out with their ranks at the end.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "io/atomic_file.h"
#include "sky/report/fields.h"
#include "sky/search/candidates.h"

namespace sky {

// The CSV's header row, with its line end.
std::string csv_header();
// The CSV row of a listed date (the columns of csv_header).
void csv_row(const Context& c, const DateRecord& r, RowParts& out);

// The rows of one output file as they come, with the id of their run
// (CandidateGrouper::add), in a file of no name that goes when it is closed
// (or the program ends): in the output's folder, or in the temporary folder
// for standard output.
class DateSpool {
 public:
  // for: the output the rows go to; what: "CSV", for messages.
  void open(const io::AtomicFile& for_output, const char* what);
  bool is_open() const { return file_ != nullptr; }
  void add(int id, std::string_view before, std::string_view after);
  // Writes every row in order to `to`, its rank (grouper.rank_of(id), after
  // grouper.finish()) between its two parts; closes the spool.
  void copy_out(io::AtomicFile& to, const CandidateGrouper& grouper);

 private:
  struct Close {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Close> file_;
  std::string where_;
};

}  // namespace sky
