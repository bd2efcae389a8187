#include "sky/report/rows.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "io/stop.h"
#include "sky/report/text.h"
#include "sky/run/dates.h"

namespace sky {

std::string csv_header() {
  std::string row = "date,jd_ut,delta_t_s";
  for (const char* n : kav::kBodyName) row += fmt::format(",{}", n);
  for (const char* n : kav::kBodyName) row += fmt::format(",{}_margin", n);
  return row + ",avg_distance,order,window_start,window_end,sky,classic,variant,candidate,needed_tolerance,windows\n";
}

void csv_row(const Context& c, const DateRecord& r, RowParts& out) {
  fmt::memory_buffer b;
  fmt::format_to(std::back_inserter(b), "{},{:.6f},{}", date_text(r.year, r.month, r.day), r.jd_ut,
                 r.has_delta_t ? fixed(r.delta_t_s, 1) : "");
  for (double v : r.lon_deg) fmt::format_to(std::back_inserter(b), ",{:.4f}", v);
  for (double v : r.margin_deg) fmt::format_to(std::back_inserter(b), ",{}", fixed(v, 3));
  // A variant's label is made of body names and readings (letters, digits,
  // '.', '-', '?', blanks): it needs no quoting.
  fmt::format_to(std::back_inserter(b), ",{},{},{},{},{},{},{},", fixed(r.avg_distance, 2), order_text(r.irdX),
                 hhmm(r.window_first_min), hhmm(r.window_last_min), fit_text(r.sky), fit_text(r.classic),
                 c.variants[r.variant].label);
  out.before.assign(b.data(), b.size());
  out.after = fmt::format(",{},{}\n", decimal_text(r.needed_deg, 3), windows_text(r));
}

// ---- DateSpool --------------------------------------------------------------

namespace {

// A spooled row: its run's id and the lengths of its two parts, then the parts.
struct SpoolHeader {
  std::int32_t id;
  std::uint32_t before, after;
};

}  // namespace

void DateSpool::open(const io::AtomicFile& for_output, const char* what) {
  const std::string& output = for_output.name();
  const std::string folder = for_output.scratch_folder();
  where_ = output == "-" ? fmt::format("the {} for standard output (kept in the temporary folder until ranked)", what)
                         : fmt::format("the {} file {}", what, output);
  const int fd = io::open_scratch_file(folder);
  if (fd < 0)
    io::fail_line(fmt::format("cannot write {}: {}{}", where_, std::strerror(errno),
                              folder.empty() ? std::string() : " (in folder " + folder + ")"));
  file_.reset(::fdopen(fd, "w+"));
  if (!file_) {
    ::close(fd);
    io::fail_line(fmt::format("cannot write {}: {}", where_, std::strerror(errno)));
  }
}

void DateSpool::add(int id, std::string_view before, std::string_view after) {
  const SpoolHeader h{id, static_cast<std::uint32_t>(before.size()), static_cast<std::uint32_t>(after.size())};
  std::FILE* f = file_.get();
  if (std::fwrite(&h, sizeof h, 1, f) != 1 || std::fwrite(before.data(), 1, before.size(), f) != before.size() ||
      std::fwrite(after.data(), 1, after.size(), f) != after.size())
    io::fail_line(fmt::format("cannot write {}: {}", where_, std::strerror(errno)));
}

void DateSpool::copy_out(io::AtomicFile& to, const CandidateGrouper& grouper) {
  std::FILE* f = file_.get();
  if (std::fflush(f) != 0 || std::fseek(f, 0, SEEK_SET) != 0)
    io::fail_line(fmt::format("cannot write {}: {}", where_, std::strerror(errno)));
  std::string row;
  SpoolHeader h;
  while (std::fread(&h, sizeof h, 1, f) == 1) {
    row.resize(h.before + h.after);
    if (std::fread(row.data(), 1, row.size(), f) != row.size()) break;
    to.write(std::string_view(row).substr(0, h.before));
    to.write(std::to_string(grouper.rank_of(h.id)));
    to.write(std::string_view(row).substr(h.before));
  }
  const bool bad = std::ferror(f) != 0 || std::feof(f) == 0;
  file_.reset();
  if (bad) io::fail_line(fmt::format("cannot read back {}: {}", where_, std::strerror(errno)));
}

}  // namespace sky
