// The per-date rows of kav_sky's CSV and JSON, the texts they and the report
// share, and the candidates in the report.
//
// A row's candidate (the rank of its run of dates) is known only when the
// search has ended, and a search may list 1.8 million dates: the rows are
// made in two parts, before and after the rank, kept in a spool file as the
// dates come, and written out with their ranks at the end.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "sky/candidates.h"
#include "sky/kav_sky_search.h"

namespace kavsky {

class AtomicFile;

// v with `decimals` decimals; empty for NaN.
std::string fixed(double v, int decimals);
// "HH:MM" of minutes from the day's start; empty for a negative count.
std::string hhmm(int minutes);
// "HH:MM", the local mean time at east longitude lon_deg of the instant jd_ut
// (JD, UT) on the civil date that begins (0h) at jd0.
std::string local_hhmm(double jd0, double lon_deg, double jd_ut);
// "1", "0", or empty for -1 (not computed).
std::string fit_text(int v);
// JSON numbers rounded as the CSV writes them, null for NaN; verdicts null
// for -1; texts null when empty.
nlohmann::ordered_json json_number(double v, int decimals);
nlohmann::ordered_json json_fit(int v);
nlohmann::ordered_json json_text(const std::string& s);

// Every window of a listed date (--any-time), "HH:MM-HH:MM" separated by
// blanks; empty without windows.
std::string windows_text(const DateRecord& r);

// The CSV's header row, with its line end.
std::string csv_header();

// A row less its candidate: the text before the rank and the text after it.
struct RowParts {
  std::string before, after;
};
// The CSV row of a listed date (the columns of csv_header).
void csv_row(const Context& c, const DateRecord& r, RowParts& out);
// The JSON record of a listed date: the CSV's columns as keys, null for
// empty.
void json_row(const Context& c, const DateRecord& r, RowParts& out);
// The same record whole, with its candidate's rank.
nlohmann::ordered_json json_record(const Context& c, const DateRecord& r, long candidate);
// Every field of that record in order, key and value, to put (for callers
// that build records of their own kind, a Python dict).
using FieldSink = std::function<void(std::string_view key, nlohmann::ordered_json&& value)>;
void record_fields(const Context& c, const DateRecord& r, long candidate, const FieldSink& put);

// What the candidates are grouped and ranked by, of a listed date.
sky::DateFit date_fit(const DateRecord& r);

// The rows of one output file as they come, with the id of their run
// (sky::CandidateGrouper::add), in a file of no name that goes when it is
// closed (or the program ends): in the output's folder, or in the temporary
// folder for standard output.
class DateSpool {
 public:
  // output: the file the rows are for ("-": standard output); what: "CSV".
  void open(const std::string& output, const char* what);
  bool is_open() const { return file_ != nullptr; }
  void add(int id, std::string_view before, std::string_view after);
  // Writes every row in order to `to`, its rank (grouper.rank_of(id), after
  // grouper.finish()) between its two parts; closes the spool.
  void copy_out(AtomicFile& to, const sky::CandidateGrouper& grouper);

 private:
  struct Close {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Close> file_;
  std::string where_;
};

// The labels of the variants (empty without alternatives).
std::vector<std::string> variant_labels(const Context& c);

// The report's lines on the candidates: how many, and the first `top` as a
// table (rank, first and last date, best date and its instant, needed
// tolerance, days, mean distance, days that fit by each theory, variant).
std::string candidates_report(const Context& c, const std::vector<sky::Candidate>& ranked, int top);

}  // namespace kavsky
