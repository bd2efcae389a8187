#include "io/list.h"

#include <cstring>
#include <string>

#include "io/number_text.h"
#include "io/stop.h"
#include "io/units.h"

namespace io {

// ---- writing ---------------------------------------------------------------

namespace {
constexpr int kRoom = 79;  // characters after a record's first blank
}

ListWriter::ListWriter(int unit) : unit_(unit), room_(kRoom), number_written_(false), len_(1) {
  rec_[0] = ' ';
}

void ListWriter::end_record() {
  write_record(unit_, std::string_view(rec_, len_));
  rec_[0] = ' ';
  len_ = 1;
  room_ = kRoom;
}

void ListWriter::text(std::string_view s) {
  // A text that does not fit fills the room and goes on in a new record.
  while (static_cast<int>(s.size()) >= room_) {
    const std::size_t part = static_cast<std::size_t>(room_);
    std::memcpy(rec_ + len_, s.data(), part);
    len_ += part;
    s.remove_prefix(part);
    end_record();
    if (s.empty()) {
      split_last_ = true;
      return;
    }
  }
  split_last_ = false;
  std::memcpy(rec_ + len_, s.data(), s.size());
  len_ += s.size();
  room_ -= static_cast<int>(s.size());
}

void ListWriter::put(std::string_view field) {
  const int width = static_cast<int>(field.size());
  if (room_ <= width) {
    // The number opens a new record: its field, separator blank included.
    write_record(unit_, std::string_view(rec_, len_));
    len_ = 0;
    room_ = kRoom;
  }
  std::memcpy(rec_ + len_, field.data(), field.size());
  len_ += field.size();
  room_ -= width;
  number_written_ = true;
  split_last_ = false;
}

// A number's text right-aligned in its field; the first number of a write
// has a field one column narrower (`width` is the wider one, at most 32).
void ListWriter::number(std::string_view text, int width) {
  if (!number_written_) --width;
  char f[32];
  const std::size_t pad = static_cast<std::size_t>(width) - text.size();
  std::memset(f, ' ', pad);
  std::memcpy(f + pad, text.data(), text.size());
  put(std::string_view(f, static_cast<std::size_t>(width)));
}

void ListWriter::integer(std::int32_t v) {
  char t[16];
  const int n = list_int_text(t, v);
  number(std::string_view(t, static_cast<std::size_t>(n)), 12);
}

void ListWriter::real(double v) {
  char t[32];
  const int n = list_real_text(t, v);
  number(std::string_view(t, static_cast<std::size_t>(n)), 25);
}

void ListWriter::finish() {
  // A text that exactly filled its record leaves no empty record behind;
  // a write without items still writes its blank record.
  if (split_last_ && len_ == 1) return;
  write_record(unit_, std::string_view(rec_, len_));
}

// ---- reading ---------------------------------------------------------------

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_value(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

struct Outcome {
  ReadStatus status;
  std::string detail;
  Fault fault = Fault::BadNumber;  // for an Error: which report it calls for
};

// The end of the file where the next record should be: it names that record.
Outcome end_of_file(int unit) {
  return {ReadStatus::EndOfFile, "record " + std::to_string(record_number(unit) + 1)};
}

// An error in the record just read.
Outcome error_in_record(int unit, const std::string& what, Fault fault = Fault::BadNumber) {
  return {ReadStatus::Error, "record " + std::to_string(record_number(unit)) + ": " + what, fault};
}

// What stands before a value: r*v repeats v r times, r* alone gives r null
// values; without the prefix a value counts once.
struct Repeat {
  std::size_t count = 1;
  bool null = false;
};

// Reads an r* prefix at pos, if there is one, and moves past it. False for a
// zero repeat count.
bool read_repeat(std::string_view rec, std::size_t& pos, Repeat& r) {
  std::size_t j = pos;
  while (j < rec.size() && rec[j] >= '0' && rec[j] <= '9') ++j;
  if (j == pos || j >= rec.size() || rec[j] != '*') return true;
  r.count = 0;
  for (std::size_t k = pos; k < j; ++k) {
    r.count = r.count * 10 + static_cast<std::size_t>(rec[k] - '0');
    if (r.count > 1000000000) break;
  }
  if (r.count == 0) return false;
  pos = j + 1;
  r.null = pos >= rec.size() || ends_value(rec[pos]);
  return true;
}

// The value's text at pos, moving past it: quoted with ' or " (a doubled
// quote stands for one; the record's end closes it), or up to the next blank,
// tab, comma or slash. True for a quoted text.
bool read_token(std::string_view rec, std::size_t& pos, std::string& token) {
  token.clear();
  if (rec[pos] != '\'' && rec[pos] != '"') {
    const std::size_t start = pos;
    while (pos < rec.size() && !ends_value(rec[pos])) ++pos;
    token.assign(rec.substr(start, pos - start));
    return false;
  }
  const char q = rec[pos++];
  while (pos < rec.size()) {
    if (rec[pos] == q) {
      if (pos + 1 < rec.size() && rec[pos + 1] == q) {
        token += q;
        pos += 2;
        continue;
      }
      ++pos;
      break;
    }
    token += rec[pos++];
  }
  return true;
}

// The value given to `count` variables from vi on (fewer when the list ends
// first), moving vi past them. A real takes the token as a number (a quoted
// one is no number); a text takes its characters, padded with blanks or cut.
// Not Ok at the first real the token does not make: the variables before it
// keep their new values.
ParseResult store_value(std::span<const ListVar> vars, std::size_t& vi, std::size_t count,
                        const std::string& token, bool quoted) {
  for (std::size_t r = 0; r < count && vi < vars.size(); ++r, ++vi) {
    const ListVar& v = vars[vi];
    if (v.real) {
      double x;
      const ParseResult pr = quoted ? ParseResult::Bad : parse_real(token, x);
      if (pr != ParseResult::Ok) return pr;
      *v.real = x;
    } else {
      for (std::size_t k = 0; k < v.len; ++k) v.text[k] = k < token.size() ? token[k] : ' ';
    }
  }
  return ParseResult::Ok;
}

Outcome read_list_impl(int unit, std::span<const ListVar> vars) {
  std::string_view rec;
  std::size_t pos = 0;
  if (!read_record(unit, rec)) return end_of_file(unit);
  std::size_t vi = 0;
  bool after_value = false;  // a comma now is the separator after a value
  std::string token;
  while (vi < vars.size()) {
    if (pos >= rec.size()) {
      if (!read_record(unit, rec)) return end_of_file(unit);
      pos = 0;
      continue;
    }
    const char c = rec[pos];
    if (is_blank(c)) {
      ++pos;
      continue;
    }
    if (c == ',') {
      ++pos;
      if (after_value)
        after_value = false;
      else
        ++vi;  // null value: the variable keeps its value
      continue;
    }
    if (c == '/') return {ReadStatus::Ok, {}};
    Repeat repeat;
    if (!read_repeat(rec, pos, repeat)) return error_in_record(unit, "zero repeat count");
    if (repeat.null) {
      vi += repeat.count < vars.size() - vi ? repeat.count : vars.size() - vi;
      after_value = true;
      continue;
    }
    const bool quoted = read_token(rec, pos, token);
    const ParseResult pr = store_value(vars, vi, repeat.count, token, quoted);
    if (pr != ParseResult::Ok)
      return error_in_record(unit, "'" + token + "'", pr == ParseResult::Range ? Fault::NumberRange : Fault::BadNumber);
    after_value = true;
  }
  return {ReadStatus::Ok, {}};
}

}  // namespace

ReadStatus try_read_list(int unit, std::span<const ListVar> vars) {
  return read_list_impl(unit, vars).status;
}

void read_list(int unit, std::span<const ListVar> vars) {
  const Outcome o = read_list_impl(unit, vars);
  if (o.status == ReadStatus::EndOfFile)
    fail(Fault::EndOfFile, Statement::Read, unit_name(unit), o.detail);
  if (o.status == ReadStatus::Error)
    fail(o.fault, Statement::Read, unit_name(unit), o.detail);
}

}  // namespace io
