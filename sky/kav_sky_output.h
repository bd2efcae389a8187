// kav_sky's outputs: the report on standard output, the CSV and JSON files
// (written under a temporary name in their folder and renamed at the end, so
// that a failed or interrupted run leaves no partial file), the progress bar.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "sky/kav_sky_search.h"

namespace kavsky {

// A file written whole or not at all. open() creates NAME's temporary
// sibling (stops with one line when it cannot); commit() renames it to NAME;
// the destructor, a stop or SIGINT/SIGTERM/SIGHUP removes it.
class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();
  void open(const std::string& name, const char* what);  // what: "CSV", "JSON"
  std::FILE* file() const { return file_; }
  bool is_open() const { return file_ != nullptr; }
  void commit();

 private:
  std::string name_, temp_, what_;
  std::FILE* file_ = nullptr;
  int slot_ = -1;
};

// The header lines: label and value, in order (report and JSON alike).
struct HeaderItem {
  std::string key, label, value;
};

// Writes the report, the CSV and the JSON as the dates come, and the summary.
class Outputs : public Sink {
 public:
  Outputs(const Context& c, const std::vector<HeaderItem>& header, AtomicFile* csv, AtomicFile* json,
          bool progress_bar);
  void date(const DateRecord& r) override;
  void progress(double share_done, double dates_done) override;
  // The summary on standard output and at the end of the JSON; commits the files.
  void finish();

 private:
  void report_line(const DateRecord& r);
  void csv_line(const DateRecord& r);
  void json_record(const DateRecord& r);

  const Context& c_;
  AtomicFile* csv_;
  AtomicFile* json_;
  bool bar_;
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
