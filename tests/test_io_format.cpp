// Formatted records: the descriptor strings the programs use, written and read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "io/format.h"
#include "io/stop.h"
#include "io/units.h"
#include "support.h"

namespace {
namespace test_io_format {

using testsupport::blanks;
using testsupport::crlf_records;
using testsupport::read_file;
using testsupport::write_file;

std::string rec(const char* fmt, std::vector<io::Value> values) {
  return io::format_record(io::Format(fmt), values);
}

// ---- writing ---------------------------------------------------------------

// A record written with `fmt` from `values`.
struct WriteCase {
  const char* fmt;
  std::vector<io::Value> values;
  std::string want;
};

void expect_written(std::span<const WriteCase> cases) {
  for (const WriteCase& c : cases) EXPECT_EQ(rec(c.fmt, c.values), c.want) << c.fmt;
}

TEST(FormatWrite, ProgramFormats) {
  const WriteCase cases[] = {
      {"(X,'YEAR/MONTH/DAY= ',I6,'/ ',I2,'/ ',I2)", {2000, 1, 1}, " YEAR/MONTH/DAY=   2000/  1/  1"},
      {"(X,'YEAR/MONTH/DAY= ',I6,'/ ',I2,'/ ',I2)", {-4712, 12, 31}, " YEAR/MONTH/DAY=  -4712/ 12/ 31"},
      {"(X,'                 YEAR/MONTH/DAY= ',I6,'/',I2,'/',I2)", {2000, 1, 1},
       " " + blanks(17) + "YEAR/MONTH/DAY=   2000/ 1/ 1"},
      {"(36X,' JD= ',F11.2)", {2451545.0}, blanks(36) + " JD=  2451545.00"},
      {"(6X,F5.1,2X,F5.1,2X,F5.1,3X,F5.1,3X,F5.1,2X,F5.1,3X,F5.1)",
       {280.5, 0.0, -12.25, 359.96, 1000.0, 5.04, -0.04},
       "      280.5     .0  -12.3   360.0   *****    5.0      .0"},
      {"(X,'from: ',F4.1,3X,F4.1,3X,F4.1,4X,F4.1,4X,F4.1,3X,F4.1,4X,F4.1)",
       {10.5, 1.0, 3.0, 4.0, 5.0, 6.0, 100.0},
       " from: 10.5    1.0    3.0     4.0     5.0    6.0    ****"},
      {"('         (with dopusk = ',F4.1,' degrees)')", {5.0}, "         (with dopusk =  5.0 degrees)"},
      {"(X,' ORDER IS OK  +++++++ (with ',F4.1,' deg accuracy)')", {1.5},
       "  ORDER IS OK  +++++++ (with  1.5 deg accuracy)"},
      {"(X,'AVERAGE DISTANCE FROM BEST POINTS:  ',F5.1,' deg')", {3.14159},
       " AVERAGE DISTANCE FROM BEST POINTS:    3.1 deg"},
      // Degree row of the table: 72 characters, "(deg)" in columns 68 to 72.
      {"(X,F5.1,2X,F5.1,2X,F5.1,3X,F5.1,3X,F5.1,2X,F5.1,3X,F5.1,10X,F5.1,X,'(deg)')",
       {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0},
       "   1.0    2.0    3.0     4.0     5.0    6.0     7.0            8.0 (deg)"},
      {"(X,F5.2,2X,F5.2,2X,F5.2,3X,F5.2,3X,F5.2,2X,F5.2,3X,F5.2,10X,F5.2,X,'(CS)')",
       {11.99, 0.37, 0.004, 12.0, 5.555, -0.004, 100.0, 6.5},
       " 11.99    .37    .00   12.00    5.55    .00   *****           6.50 (CS)"},  // 5.555 is 5.5549999999999997
      {"(X,F5.2)", {5.5550000000000006}, "  5.56"},
      // The lunar file's records, written back with their own formats.
      {"(I3,4I3,2X,F13.5)", {1, 0, 0, 1, 0, 22639.58578}, "  1  0  0  1  0    22639.58578"},
      {"(I3,13I3,2(2X,F9.5))", {1, 0, 18, -16, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 26.54261, 14.24883},
       "  1  0 18-16  0  0  0  0  0  0  0  0 -1  0   26.54261   14.24883"},
  };
  expect_written(cases);
  EXPECT_EQ(rec(cases[9].fmt, cases[9].values).size(), 72u);
}

TEST(FormatWrite, DescriptorsRepeatsAndTrailingTexts) {
  const WriteCase cases[] = {
      {"(X,2(2X,F9.5))", {1.5, -2.25}, "     1.50000   -2.25000"},
      {"(X,3I3)", {1, 2, 3}, "   1  2  3"},
      {"(X,2('ab',I2))", {1, 2}, " ab 1ab 2"},
      {"(2(X,2(I1)))", {1, 2, 3, 4}, " 12 34"},
      {"(X,10X,'|')", {}, blanks(11) + "|"},
      // After the last value: texts and blanks up to the next I or F, or the end.
      {"(X,I2,' a',I2,' b')", {5}, "  5 a"},
      {"(X,I2,' a',I2,' b')", {5, 6}, "  5 a 6 b"},
      {"(X,F5.1,X,'(deg)')", {45.0}, "  45.0 (deg)"},
      {"(X,'text')", {}, " text"},
      {"(X,'it''s')", {}, " it's"},
      {"(X,F4.1,2X)", {1.0}, "  1.0  "},
      // Blanks and lower case in the descriptor string.
      {"( x , f5.1 , 2x , i3 )", {2.5, 7}, "   2.5    7"},
  };
  expect_written(cases);
}

// Data files in the convention of C's printf "%.5f": leading zero (LZP) and
// rounding to nearest from the binary value (RN); the programs' formats use neither.
TEST(FormatWrite, LeadingZeroAndNearestRoundingModes) {
  const WriteCase cases[] = {
      {"(LZP,F9.5)", {0.00003}, "  0.00003"},
      {"(LZP,F9.5)", {-0.01007}, " -0.01007"},
      {"(LZP,F9.5)", {26.54261}, " 26.54261"},
      {"(LZP,F6.5)", {0.01562}, ".01562"},       // no blank to spare: no zero
      {"(LZP,F5.1)", {1000.0}, "*****"},
      {"(F5.2,LZP,F5.2,LZS,F5.2)", {0.37, 0.37, 0.37}, "  .37 0.37  .37"},
      {"(I3,LZP,F5.2)", {7, 0.5}, "  7 0.50"},    // I fields are not touched
      // 0.015625 = 1/64 lies exactly on the tie: nearest-even keeps 2, the
      // default (half up on 17 digits) gives 3.
      {"(RN,F9.5)", {0.015625}, "   .01562"},
      {"(F9.5)", {0.015625}, "   .01563"},
      // 105.283485 is stored as 105.28348499999999888...: below the tie.
      {"(RN,F9.5)", {105.283485}, "105.28348"},
      {"(F9.5)", {105.283485}, "105.28349"},
      {"(LZP,RN,F9.5)", {-0.000001}, " -0.00000"},  // sign kept, as %.5f
      {"(RN,F3.0)", {0.3}, " 0."},
      {"(RN,F9.5,RP,F9.5)", {0.015625, 0.015625}, "   .01562   .01563"},
      {"(LZP,RN,I3,2(2X,F9.5))", {1, 359.999999, 0.0}, "  1  360.00000    0.00000"},
  };
  expect_written(cases);
}

TEST(FormatWrite, MalformedDescriptorStringsAreRejected) {
  for (const char* bad : {"", "X", "(X", "(X,'abc)", "(F5)", "(F5.5)", "(Q3)", "(I)", "(X) Y",
                          // Fields wider than the number text routines build (64 columns).
                          "(F300.290)", "(I65)", "(F65.2)",
                          // Nested repeats that would expand to 10^12 descriptors.
                          "(9999(9999(9999(I1))))", "(5000A)",
                          // Mode descriptors: only LZP, LZS, RN, RP, without repeat counts.
                          "(LZ,F5.1)", "(LZA)", "(RZ,F5.1)", "(2LZP,F5.1)", "(R)"})
    EXPECT_THROW(io::Format{bad}, std::invalid_argument) << "'" << bad << "'";
}

class FormatUnits : public testsupport::UnitsTest {};

TEST_F(FormatUnits, WriteToFileAndConsole) {
  const io::Format row("(6X,F5.1,2X,F5.1)");
  const io::Format jd("(36X,' JD= ',F11.2)");
  const std::string path = dir.file("out.txt");
  io::open(3, path, io::OpenMode::Replace);
  io::write_fmt(3, row, 45.0, -2.5);
  io::write_fmt(3, jd, 2451545.0);
  io::close(3);
  EXPECT_EQ(read_file(path), "       45.0   -2.5\r\n" + blanks(36) + " JD=  2451545.00\r\n");

  // The console shows the record without its first character.
  const std::string shown = dir.file("console.txt");
  const int fd = ::open(shown.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  io::bind_console(-1, fd);
  io::write_fmt(io::console, row, 45.0, -2.5);
  io::flush_all();
  ::close(fd);
  io::reset_units();
  EXPECT_EQ(read_file(shown), "      45.0   -2.5\n");
}

// ---- reading ---------------------------------------------------------------

// A record read with `fmt` into as many variables of type T as `want` holds,
// each -7 before the read (-7 in `want`: the variable kept its value).
template <class T>
struct ReadCase {
  const char* fmt;
  const char* record;
  std::vector<T> want;
  io::ReadStatus status;
};

template <class T>
void expect_read(std::span<const ReadCase<T>> cases) {
  for (const ReadCase<T>& c : cases) {
    SCOPED_TRACE(std::string(c.fmt) + " of '" + c.record + "'");
    std::vector<T> v(c.want.size(), T{-7});
    std::vector<io::FmtVar> vars;
    for (T& x : v) vars.push_back(io::fvar(x));
    EXPECT_EQ(io::parse_fmt_record(c.record, io::Format(c.fmt), vars), c.status);
    EXPECT_EQ(v, c.want);
  }
}

TEST(FormatRead, RealFields) {
  const ReadCase<double> cases[] = {
      {"(F9.5)", "123456789", {1234.56789}, io::ReadStatus::Ok},
      {"(F9.5)", "  1.5    ", {1.5}, io::ReadStatus::Ok},
      {"(F9.5)", "         ", {0.0}, io::ReadStatus::Ok},
      {"(F9.5)", "", {0.0}, io::ReadStatus::Ok},
      {"(F9.5)", " -1.5E2  ", {-150.0}, io::ReadStatus::Ok},
      {"(F9.5)", "  2.5D3", {2500.0}, io::ReadStatus::Ok},
      {"(F9.5)", " 1 5     ", {0.00015}, io::ReadStatus::Ok},  // blanks ignored: "15"
      {"(F9.5,F9.5)", "1.5,2.5", {1.5, 2.5}, io::ReadStatus::Ok},  // a comma ends a field
      {"(F9.5,F9.5)", ",2.5", {0.0, 2.5}, io::ReadStatus::Ok},
      {"(F9.5,F9.5)", "  1.5", {1.5, 0.0}, io::ReadStatus::Ok},  // the record ends in the first
      {"(F4.1,F4.1)", "1.252.5 xx", {1.25, 2.5}, io::ReadStatus::Ok},  // the rest is passed over
      {"(2X,F4.1)", "ab 3.5", {3.5}, io::ReadStatus::Ok},
      {"(F5.1)", "1.2.3", {-7.0}, io::ReadStatus::Error},
      {"(F5.1)", "  x  ", {-7.0}, io::ReadStatus::Error},
      {"(F5.1,F5.1)", "  1.5  abc", {1.5, -7.0}, io::ReadStatus::Error},  // first keeps its value
      // The plain shape (leading blanks, sign, digits, one point) and its edges.
      {"(F9.5)", "     +1.5", {1.5}, io::ReadStatus::Ok},
      {"(F9.5)", "      -.5", {-0.5}, io::ReadStatus::Ok},
      {"(F9.5)", "      12.", {12.0}, io::ReadStatus::Ok},
      {"(F9.5)", "   -12345", {-0.12345}, io::ReadStatus::Ok},
      {"(F9.0)", "      123", {123.0}, io::ReadStatus::Ok},
      {"(F9.5)", "1.5      ", {1.5}, io::ReadStatus::Ok},  // blanks after the number
      {"(F9.5)", "\t  1.25  ", {1.25}, io::ReadStatus::Ok},
      {"(F9.5)", "   - 2.5 ", {-2.5}, io::ReadStatus::Ok},
      {"(F16.0)", "9007199254740993", {9007199254740992.0}, io::ReadStatus::Ok},  // 2^53 + 1, ties to even
      {"(F25.3)", "1234567890123456789012345", {1234567890123456789012.345}, io::ReadStatus::Ok},
      {"(F30.25)", "                             7", {7e-25}, io::ReadStatus::Ok},
      {"(F9.5)", "        -", {-7.0}, io::ReadStatus::Error},
      {"(F9.5)", "        .", {-7.0}, io::ReadStatus::Error},
      {"(F9.5)", "      -+1", {-7.0}, io::ReadStatus::Error},
      {"(F9.5)", "     1.5-", {-7.0}, io::ReadStatus::Error},
      {"(F9.5)", "     1.5E", {-7.0}, io::ReadStatus::Error},
      {"(F9.5)", "   1.5E+ ", {-7.0}, io::ReadStatus::Error},
      {"(F9.5)", "    1E999", {-7.0}, io::ReadStatus::Error},
  };
  expect_read<double>(cases);
}

TEST(FormatRead, IntegerFields) {
  const ReadCase<std::int32_t> cases[] = {
      {"(I4)", " 218", {218}, io::ReadStatus::Ok},
      {"(I3)", "-12", {-12}, io::ReadStatus::Ok},
      {"(I4)", " 1 2", {12}, io::ReadStatus::Ok},
      {"(I3)", "   ", {0}, io::ReadStatus::Ok},
      {"(I5,I5)", "12,34", {12, 34}, io::ReadStatus::Ok},
      {"(I3,I3)", "  1", {1, 0}, io::ReadStatus::Ok},
      {"(2X,I3)", "ab 42", {42}, io::ReadStatus::Ok},
      {"(3I2)", " 1-2+3", {1, -2, 3}, io::ReadStatus::Ok},
      {"(I3)", "1.5", {-7}, io::ReadStatus::Error},
      {"(I3)", "abc", {-7}, io::ReadStatus::Error},
      {"(I3)", " 1-", {-7}, io::ReadStatus::Error},
      {"(I12)", " 99999999999", {-7}, io::ReadStatus::Error},
      // The plain shape (leading blanks, sign, digits) and its edges.
      {"(I3)", "+12", {12}, io::ReadStatus::Ok},
      {"(I3)", " +5", {5}, io::ReadStatus::Ok},
      {"(I3)", "-0 ", {0}, io::ReadStatus::Ok},
      {"(I3)", "5  ", {5}, io::ReadStatus::Ok},
      {"(I3)", "- 5", {-5}, io::ReadStatus::Ok},
      {"(I3)", "\t 7", {7}, io::ReadStatus::Ok},
      {"(4I3)", "999-99  0  -", {999, -99, 0, -7}, io::ReadStatus::Error},
      {"(3I3)", "  1 -2+ 3", {1, -2, 3}, io::ReadStatus::Ok},
      {"(2I3)", "  1  2,", {1, 2}, io::ReadStatus::Ok},
      {"(3I3)", "  1 2,  3", {1, 2, 3}, io::ReadStatus::Ok},  // a comma moves the later fields
      {"(I10)", "2147483647", {2147483647}, io::ReadStatus::Ok},
      {"(I11)", "-2147483648", {-2147483647 - 1}, io::ReadStatus::Ok},
      {"(I10)", "2147483648", {-7}, io::ReadStatus::Error},
      {"(I3)", " --", {-7}, io::ReadStatus::Error},
      {"(I3)", "  +", {-7}, io::ReadStatus::Error},
      {"(I3)", "1 x", {-7}, io::ReadStatus::Error},
  };
  expect_read<std::int32_t>(cases);
}

TEST(FormatRead, LunarFileRecords) {
  // A main-problem record and a perturbation record with abutting fields.
  std::int32_t n = 0, m[13] = {};
  double a = 0, phi = 0;
  {
    const io::FmtVar vars[] = {io::fvar(n), io::fvar(m[0]), io::fvar(m[1]), io::fvar(m[2]),
                               io::fvar(m[3]), io::fvar(a)};
    ASSERT_EQ(io::parse_fmt_record("  2  2  0 -1  0     4586.43830", io::Format("(I3,4I3,2X,F13.5)"),
                                   vars),
              io::ReadStatus::Ok);
    EXPECT_EQ(n, 2);
    EXPECT_EQ((std::vector<std::int32_t>(m, m + 4)), (std::vector<std::int32_t>{2, 0, -1, 0}));
    EXPECT_EQ(a, 4586.43830);
  }
  {
    std::vector<io::FmtVar> vars{io::fvar(n)};
    for (std::int32_t& k : m) vars.push_back(io::fvar(k));
    vars.push_back(io::fvar(phi));
    vars.push_back(io::fvar(a));
    ASSERT_EQ(io::parse_fmt_record("  1  0 18-16  0  0  0  0  0  0  0  0 -1  0   26.54261   14.24883",
                                   io::Format("(I3,13I3,2(2X,F9.5))"), vars),
              io::ReadStatus::Ok);
    EXPECT_EQ(n, 1);
    EXPECT_EQ((std::vector<std::int32_t>(m, m + 13)),
              (std::vector<std::int32_t>{0, 18, -16, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}));
    EXPECT_EQ(phi, 26.54261);
    EXPECT_EQ(a, 14.24883);
  }
}

// ---- random records against an independent conversion ------------------

// The field rules written out plainly: blanks and tabs dropped; empty is 0;
// otherwise sign, digits with at most one point (at least one digit), and for
// F an exponent E or D; F without a point takes its last d digits as
// decimals. The value then comes from the C library's strtod / strtoll.
struct Expected {
  bool ok;
  double real;
  std::int32_t integer;
};

Expected reference_field(const std::string& field, bool is_real, int d) {
  std::string t;
  for (char c : field)
    if (c != ' ' && c != '\t') t += c;
  if (t.empty()) return {true, 0.0, 0};
  std::size_t i = 0;
  std::string sign;
  if (t[i] == '+' || t[i] == '-') sign = t[i++];
  std::string digits;
  long decimals = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      digits += t[i];
      decimals += point;
    } else if (t[i] == '.' && is_real && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits.empty()) return {false, 0, 0};
  if (!is_real) {
    if (i != t.size() || digits.size() > 12) return {false, 0, 0};
    const long long v = std::strtoll((sign + digits).c_str(), nullptr, 10);
    if (v < INT32_MIN || v > INT32_MAX) return {false, 0, 0};
    return {true, 0, static_cast<std::int32_t>(v)};
  }
  long ex = 0;
  if (i < t.size()) {
    if (std::strchr("EeDd", t[i]) == nullptr) return {false, 0, 0};
    const std::string e = t.substr(i + 1);
    std::size_t k = e.empty() || (e[0] != '+' && e[0] != '-') ? 0 : 1;
    if (k == e.size()) return {false, 0, 0};
    for (std::size_t j = k; j < e.size(); ++j)
      if (e[j] < '0' || e[j] > '9') return {false, 0, 0};
    ex = std::strtol(e.c_str(), nullptr, 10);
  }
  if (!point) decimals = d;
  const std::string text = sign + digits + "e" + std::to_string(ex - decimals);
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE) return {false, 0, 0};  // the generator makes no underflow
  return {true, v, 0};
}

// A random field of w columns: mostly the plain right-aligned shape of data
// files, sometimes blanks inside or after it, an exponent, a lone sign or
// point, a stray character, too many digits.
std::string random_field(std::mt19937_64& rng, bool is_real, int w) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string s;
  const int sign = pick(8);
  if (sign == 0) s += '-';
  if (sign == 1) s += '+';
  const int room = w - static_cast<int>(s.size());
  int ndig = pick(room + 1);
  if (pick(40) == 0) ndig = room;
  for (int k = 0; k < ndig; ++k) s += static_cast<char>('0' + pick(10));
  if (is_real && pick(3) != 0 && static_cast<int>(s.size()) < w) {
    const auto at = s.size() - static_cast<std::size_t>(pick(ndig + 1));
    s.insert(at, 1, '.');
  }
  if (is_real && pick(10) == 0 && static_cast<int>(s.size()) + 3 <= w) {
    s += "EeDd"[pick(4)];
    const bool huge = pick(30) == 0;  // overflows (underflow is not generated)
    if (pick(2)) s += huge ? '+' : "+-"[pick(2)];
    s += std::to_string(huge ? 400 + pick(600) : pick(40));
  }
  switch (pick(30)) {
    case 0:  // a stray character (no comma: it would move the later fields)
      if (!s.empty()) s[static_cast<std::size_t>(pick(static_cast<int>(s.size())))] = "x.E-+/"[pick(6)];
      break;
    case 1:
      if (!s.empty()) s.insert(static_cast<std::size_t>(pick(static_cast<int>(s.size()))), 1, ' ');
      break;
    case 2:
      s += ' ';
      break;
    case 3:
      s = "\t" + s;
      break;
    default:
      break;
  }
  if (static_cast<int>(s.size()) > w) s.resize(static_cast<std::size_t>(w));
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

TEST(FormatRead, RandomRecordsAgreeWithAnIndependentConversion) {
  struct Shape {
    const char* fmt;
    std::vector<std::pair<char, int>> fields;  // kind, width, skips as ('X', n)
    int d;                                     // decimals of the F fields
  };
  const Shape shapes[] = {
      {"(I3,13I3,2(2X,F9.5))",
       {{'I', 3}, {'I', 3}, {'I', 3}, {'I', 3}, {'I', 3}, {'I', 3}, {'I', 3}, {'I', 3}, {'I', 3}, {'I', 3},
        {'I', 3}, {'I', 3}, {'I', 3}, {'I', 3}, {'X', 2}, {'F', 9}, {'X', 2}, {'F', 9}},
       5},
      {"(I3,4I3,2X,F13.5)", {{'I', 3}, {'I', 3}, {'I', 3}, {'I', 3}, {'I', 3}, {'X', 2}, {'F', 13}}, 5},
      {"(F24.0,I7,1X,F6.3,I1)", {{'F', 24}, {'I', 7}, {'X', 1}, {'F', 6}, {'I', 1}}, -1},
  };
  std::mt19937_64 rng(20261212);
  long compared = 0;
  for (const Shape& sh : shapes) {
    const io::Format f(sh.fmt);
    for (int r = 0; r < 20000; ++r) {
      std::string record;
      std::vector<std::pair<std::size_t, std::size_t>> at;  // columns of each I/F field
      std::vector<int> decimals;
      std::vector<bool> real;
      for (const auto& [kind, w] : sh.fields) {
        if (kind == 'X') {
          record += std::string(static_cast<std::size_t>(w), "ab "[rng() % 3]);  // skipped columns
          continue;
        }
        at.emplace_back(record.size(), static_cast<std::size_t>(w));
        real.push_back(kind == 'F');
        const int d = sh.d >= 0 ? sh.d : (w == 24 ? 0 : 3);
        decimals.push_back(d);
        record += random_field(rng, kind == 'F', w);
      }
      if (rng() % 20 == 0) record.resize(rng() % record.size());  // ends inside a field
      const std::size_t n = at.size();
      std::vector<std::int32_t> ints(n, -7);
      std::vector<double> reals(n, -7.5);
      std::vector<io::FmtVar> vars;
      for (std::size_t k = 0; k < n; ++k) vars.push_back(real[k] ? io::fvar(reals[k]) : io::fvar(ints[k]));
      const io::ReadStatus st = io::parse_fmt_record(record, f, vars);

      bool failed = false;
      for (std::size_t k = 0; k < n; ++k) {
        SCOPED_TRACE(std::string(sh.fmt) + " '" + record + "' field " + std::to_string(k + 1));
        const auto [pos, w] = at[k];
        const std::string field = pos < record.size() ? record.substr(pos, w) : "";
        const Expected e = failed ? Expected{false, 0, 0} : reference_field(field, real[k], decimals[k]);
        if (failed || !e.ok) {  // the failing field and those after it keep their values
          failed = true;
          EXPECT_EQ(ints[k], -7);
          EXPECT_EQ(reals[k], -7.5);
        } else if (real[k]) {
          EXPECT_EQ(std::memcmp(&reals[k], &e.real, sizeof(double)), 0) << reals[k] << " != " << e.real;
        } else {
          EXPECT_EQ(ints[k], e.integer);
        }
        ++compared;
      }
      ASSERT_EQ(st, failed ? io::ReadStatus::Error : io::ReadStatus::Ok) << sh.fmt << " '" << record << "'";
    }
  }
  EXPECT_GT(compared, 500000);
}

// ---- the series records' fields in every shape --------------------------

// One I3 field's text and what the field rules make of it (blanks and tabs
// dropped; an optional sign, then digits; empty reads as zero). On error,
// `bad` is the field's text without its blanks and tabs.
struct I3Shape {
  const char* text;
  bool ok;
  std::int32_t value;
  const char* bad;
};
const I3Shape kI3Shapes[] = {
    {"  5", true, 5, ""},     {" -5", true, -5, ""},    {"-12", true, -12, ""},   {"123", true, 123, ""},
    {" 12", true, 12, ""},    {"  0", true, 0, ""},     {" -0", true, 0, ""},     {"-99", true, -99, ""},
    {"999", true, 999, ""},   {"100", true, 100, ""},   {" +5", true, 5, ""},     {"+12", true, 12, ""},
    {"   ", true, 0, ""},     {"-05", true, -5, ""},    {"005", true, 5, ""},     {"5  ", true, 5, ""},
    {"- 5", true, -5, ""},    {"1 2", true, 12, ""},    {"\t 7", true, 7, ""},    {" \t7", true, 7, ""},
    {"7\t ", true, 7, ""},    {"-\t3", true, -3, ""},   {"  -", false, 0, "-"},   {"  +", false, 0, "+"},
    {" --", false, 0, "--"},  {"-+5", false, 0, "-+5"}, {"+-5", false, 0, "+-5"}, {" a5", false, 0, "a5"},
    {"5a ", false, 0, "5a"},  {"1.5", false, 0, "1.5"}, {" 5-", false, 0, "5-"},  {"1 x", false, 0, "1x"},
    {" \r5", false, 0, "\r5"}, {"\xb5 5", false, 0, "\xb5" "5"}, {" /5", false, 0, "/5"}, {" :5", false, 0, ":5"},
};

// A series record of `n3` I3 fields and then `reals` F fields (after 2X
// each): field `at` has the text of `shape`, the others plain values, each
// variable -7 (or -7.5) before the read. The values must be those of the
// field rules; on error the field and those after it keep -7 and the text
// of the field is reported.
void expect_i3_shape(const char* fmt, int n3, const std::vector<const char*>& reals, int at, const I3Shape& shape) {
  SCOPED_TRACE(std::string(fmt) + " field " + std::to_string(at + 1) + " '" + shape.text + "'");
  std::string record;
  std::vector<std::int32_t> want_i;
  for (int k = 0; k < n3; ++k) {
    const std::int32_t plain[] = {218, 0, 1, -1, 18, -16, 2, 0, -2, 4, -8, 3, 99, -99};
    if (k == at) {
      record += shape.text;
      want_i.push_back(shape.value);
    } else {
      char text[8];
      std::snprintf(text, sizeof text, "%3d", plain[k % 14]);
      record += text;
      want_i.push_back(plain[k % 14]);
    }
  }
  const double real_values[] = {26.54261, -0.01007};
  std::vector<double> want_r;
  for (std::size_t k = 0; k < reals.size(); ++k) {
    record += std::string("  ") + reals[k];
    want_r.push_back(real_values[k]);
  }
  std::vector<std::int32_t> ints(static_cast<std::size_t>(n3), -7);
  std::vector<double> dbls(reals.size(), -7.5);
  std::vector<io::FmtVar> vars;
  for (std::int32_t& v : ints) vars.push_back(io::fvar(v));
  for (double& v : dbls) vars.push_back(io::fvar(v));
  std::string bad = "(none)";
  const io::ReadStatus st = io::parse_fmt_record(record, io::Format(fmt), vars, &bad);
  if (shape.ok) {
    EXPECT_EQ(st, io::ReadStatus::Ok);
    EXPECT_EQ(ints, want_i);
    EXPECT_EQ(dbls, want_r);
    return;
  }
  EXPECT_EQ(st, io::ReadStatus::Error);
  EXPECT_EQ(bad, shape.bad);
  for (int k = at; k < n3; ++k) want_i[static_cast<std::size_t>(k)] = -7;
  EXPECT_EQ(ints, want_i);
  EXPECT_EQ(dbls, std::vector<double>(reals.size(), -7.5));
}

TEST(FormatRead, SeriesI3FieldsInEveryShapeAndColumn) {
  for (const I3Shape& shape : kI3Shapes) {
    for (int at = 0; at < 14; ++at)
      expect_i3_shape("(I3,13I3,2(2X,F9.5))", 14, {" 26.54261", " -0.01007"}, at, shape);
    for (int at = 0; at < 5; ++at) expect_i3_shape("(I3,4I3,2X,F13.5)", 5, {"     26.54261"}, at, shape);
    for (int at = 0; at < 14; ++at) expect_i3_shape("(14I3)", 14, {}, at, shape);  // ends with its run
  }
}

TEST(FormatRead, SeriesRunCutShortByACommaOrTheRecordsEnd) {
  const io::Format f("(I3,13I3,2(2X,F9.5))");
  struct Case {
    std::string record;
    std::vector<std::int32_t> ints;
    std::vector<double> reals;
  } const cases[] = {
      // "3," ends the third field a column early: the later fields follow it.
      {"  1  23,  4  5  6  7  8  9 10 11 12 13 14    1.50000    2.25000",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
       {1.5, 2.25}},
      // A comma in the last column: the columns do not move.
      {"  1  2 3,  4  5  6  7  8  9 10 11 12 13 14    1.50000    2.25000",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
       {1.5, 2.25}},
      // Commas side by side: each ends an empty field, which reads zero.
      {"  1,,  4  5  6  7  8  9 10 11 12 13 14    1.50000    2.25000",
       {1, 0, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
       {1.5, 2.25}},
      // The record ends after the ninth field, inside the tenth, inside the first F.
      {"  1  2  3  4  5  6  7  8  9", {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0}, {0.0, 0.0}},
      {"  1  2  3  4  5  6  7  8  9 -", {}, {}},  // "-" alone: an error, below
      {"  1  2  3  4  5  6  7  8  9-1", {1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 0, 0, 0, 0}, {0.0, 0.0}},
      {"  1  2  3  4  5  6  7  8  9 10 11 12 13 14    1.5", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
       {1.5, 0.0}},
      {"", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.record + "'");
    std::vector<std::int32_t> ints(14, -7);
    std::vector<double> reals(2, -7.5);
    std::vector<io::FmtVar> vars;
    for (std::int32_t& v : ints) vars.push_back(io::fvar(v));
    for (double& v : reals) vars.push_back(io::fvar(v));
    std::string bad;
    const io::ReadStatus st = io::parse_fmt_record(c.record, f, vars, &bad);
    if (c.ints.empty()) {
      EXPECT_EQ(st, io::ReadStatus::Error);
      EXPECT_EQ(bad, "-");
      EXPECT_EQ(ints, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, -7, -7, -7, -7, -7}));
      continue;
    }
    EXPECT_EQ(st, io::ReadStatus::Ok);
    EXPECT_EQ(ints, c.ints);
    EXPECT_EQ(reals, c.reals);
  }
}

TEST(FormatRead, SeriesFFieldsInEveryShape) {
  // An F9.5 or F13.5 field's text and its value by the field rules: blanks
  // and tabs dropped, the digits after a point are decimals, without a point
  // the last 5 digits; E and D exponents. On error, the text without blanks.
  struct Shape {
    const char* text;
    bool ok;
    double value;
    const char* bad;
  } const f9[] = {
      {"270.00000", true, 270.0, ""},      {"  0.00009", true, 0.00009, ""},   {" -0.00009", true, -0.00009, ""},
      {" 26.54261", true, 26.54261, ""},   {"  -.12345", true, -0.12345, ""},  {"   .12345", true, 0.12345, ""},
      {"-12.34567", true, -12.34567, ""},  {"123456789", true, 1234.56789, ""}, {"  1.5    ", true, 1.5, ""},
      {"    1.5  ", true, 1.5, ""},        {"         ", true, 0.0, ""},       {"  +1.2500", true, 1.25, ""},
      {"\t 1.25000", true, 1.25, ""},      {"  1.25E+1", true, 12.5, ""},      {" 1 5.0000", true, 15.0, ""},
      {"      12.", true, 12.0, ""},       {"1 2.12345", true, 12.12345, ""},  {"- 2.12345", true, -2.12345, ""},
      {"2- .12345", false, 0, "2-.12345"},       {"   -12345", true, -0.12345, ""},   {"  1.2.345", false, 0, "1.2.345"},
      {"    -    ", false, 0, "-"},        {"  x.12345", false, 0, "x.12345"}, {"  1.23-45", false, 0, "1.23-45"},
      {" --1.2345", false, 0, "--1.2345"}, {"  1.2345.", false, 0, "1.2345."}, {"  1,2345 ", false, 0, ""},
  };
  const io::Format pert("(I3,13I3,2(2X,F9.5))");
  for (const Shape& s : f9) {
    for (int at = 0; at < 2; ++at) {
      SCOPED_TRACE(std::string("'") + s.text + "' in F field " + std::to_string(at + 1));
      const char* const other = "  2.25000";
      std::string record = "  1  0 18-16  0  0  0  0  0  0  0  0 -1  0";
      record += std::string("  ") + (at == 0 ? s.text : other) + "  " + (at == 1 ? s.text : other);
      std::int32_t n = -7, m[13];
      double r[2] = {-7.5, -7.5};
      std::vector<io::FmtVar> vars{io::fvar(n)};
      for (std::int32_t& k : m) vars.push_back(io::fvar(k));
      vars.push_back(io::fvar(r[0]));
      vars.push_back(io::fvar(r[1]));
      std::string bad;
      const io::ReadStatus st = io::parse_fmt_record(record, pert, vars, &bad);
      if (std::string(s.text) == "  1,2345 ") {  // a comma ends the field: "1" and then "2345 " + ...
        EXPECT_EQ(st, io::ReadStatus::Ok);
        EXPECT_EQ(r[at], 1e-05);
        continue;
      }
      ASSERT_EQ(st, s.ok ? io::ReadStatus::Ok : io::ReadStatus::Error);
      EXPECT_EQ(n, 1);
      if (s.ok) {
        EXPECT_EQ(r[at], s.value);
        EXPECT_EQ(std::signbit(r[at]), std::signbit(s.value));
        EXPECT_EQ(r[1 - at], 2.25);
      } else {
        EXPECT_EQ(bad, s.bad);
        EXPECT_EQ(r[0], at == 0 ? -7.5 : 2.25);
        EXPECT_EQ(r[1], -7.5);
      }
    }
  }
  // Zero with a minus keeps its sign, as the general conversion gives it.
  {
    double r = 7.0;
    const io::FmtVar vars[] = {io::fvar(r)};
    ASSERT_EQ(io::parse_fmt_record("        -0.00000", io::Format("(F16.5)"), vars), io::ReadStatus::Ok);
    EXPECT_TRUE(r == 0.0 && std::signbit(r));
  }
  // F13.5 of a main-problem record: up to 12 digits, exact.
  const struct {
    const char* text;
    double value;
  } f13[] = {{"  22639.58578", 22639.58578},   {"-123456.78901", -123456.78901}, {"1234567.89012", 1234567.89012},
             {"1234567890123", 12345678.90123}, {"      0.00001", 0.00001},       {"     -0.00001", -0.00001}};
  const io::Format main_fmt("(I3,4I3,2X,F13.5)");
  for (const auto& c : f13) {
    SCOPED_TRACE(c.text);
    std::int32_t i[5];
    double a = -7.5;
    const io::FmtVar vars[] = {io::fvar(i[0]), io::fvar(i[1]), io::fvar(i[2]), io::fvar(i[3]), io::fvar(i[4]),
                               io::fvar(a)};
    ASSERT_EQ(io::parse_fmt_record(std::string("  2  2  0 -1  0  ") + c.text, main_fmt, vars), io::ReadStatus::Ok);
    EXPECT_EQ(a, c.value);
    EXPECT_EQ(i[3], -1);
  }
}

TEST(FormatRead, SeriesFieldIntoAVariableOfTheOtherKind) {
  // An I field into a real variable, or an F field into an integer one, is
  // an error that names the field, wherever it stands.
  const std::string record = "  1  0 18-16  0  0  0  0  0  0  0  0 -1  0   26.54261   14.24883";
  const io::Format pert("(I3,13I3,2(2X,F9.5))");
  const char* const texts[] = {"1", "0", "18", "-16", "0", "0", "0", "0", "0", "0", "0", "0", "-1", "0",
                               "26.54261", "14.24883"};
  for (int wrong = 0; wrong < 16; ++wrong) {
    SCOPED_TRACE("field " + std::to_string(wrong + 1));
    std::int32_t ints[16];
    double reals[16];
    std::vector<io::FmtVar> vars;
    for (int k = 0; k < 16; ++k) {
      const bool real = (k >= 14) != (k == wrong);
      vars.push_back(real ? io::fvar(reals[k]) : io::fvar(ints[k]));
    }
    std::string bad;
    EXPECT_EQ(io::parse_fmt_record(record, pert, vars, &bad), io::ReadStatus::Error);
    EXPECT_EQ(bad, texts[wrong]);
  }
}

TEST(FormatRead, OneCharacterWithA) {
  const io::Format a("(A)");
  struct {
    const char* record;
    char want;
  } const cases[] = {{"12", '1'}, {"", ' '}, {" 1", ' '}, {"3", '3'}};
  for (const auto& c : cases) {
    char ch = 'Z';
    const io::FmtVar vars[] = {io::fvar(ch)};
    EXPECT_EQ(io::parse_fmt_record(c.record, a, vars), io::ReadStatus::Ok);
    EXPECT_EQ(ch, c.want) << "'" << c.record << "'";
  }
}

TEST_F(FormatUnits, ReadsRecordByRecordWithStatus) {
  const std::string path = dir.file("in.txt");
  write_file(path, "12\r\n\r\n 7x\r\n  5\r\n");
  io::open(4, path, io::OpenMode::Old);
  char ch = 'Z';
  const io::FmtVar cv[] = {io::fvar(ch)};
  const io::Format a("(A)"), i3("(I3)");
  EXPECT_EQ(io::try_read_fmt(4, a, cv), io::ReadStatus::Ok);
  EXPECT_EQ(ch, '1');
  EXPECT_EQ(io::try_read_fmt(4, a, cv), io::ReadStatus::Ok);
  EXPECT_EQ(ch, ' ');
  std::int32_t k = -7;
  const io::FmtVar kv[] = {io::fvar(k)};
  EXPECT_EQ(io::try_read_fmt(4, i3, kv), io::ReadStatus::Error);
  EXPECT_EQ(k, -7);
  EXPECT_EQ(io::try_read_fmt(4, i3, kv), io::ReadStatus::Ok);  // the next record
  EXPECT_EQ(k, 5);
  EXPECT_EQ(io::try_read_fmt(4, i3, kv), io::ReadStatus::EndOfFile);
  const io::Stop s = testsupport::stop_of([&] { io::read_fmt(4, i3, kv); });
  EXPECT_EQ(s.kind, io::Stop::Kind::Error);
  EXPECT_EQ(s.text.rfind("run-time error F", 0), 0u) << s.text;
  EXPECT_NE(s.text.find(": READ(" + path + ")\n- "), std::string::npos) << s.text;
}

TEST_F(FormatUnits, BadFieldWithoutBranchEndsTheProgram) {
  const std::string path = dir.file("in.txt");
  write_file(path, "abc\n");
  io::open(4, path, io::OpenMode::Old);
  std::int32_t k = 0;
  const io::FmtVar kv[] = {io::fvar(k)};
  const io::Stop s = testsupport::stop_of([&] { io::read_fmt(4, io::Format("(I3)"), kv); });
  EXPECT_EQ(s.kind, io::Stop::Kind::Error);
  EXPECT_NE(s.text.find(": READ(" + path + ")\n- "), std::string::npos) << s.text;
}

// Each kind of bad field, read without a branch from a file: the report
// names the file, the line and the field (blanks removed).
TEST_F(FormatUnits, BadFieldReportsNameFileLineAndField) {
  const std::string path = dir.file("SERIES85");
  struct Case {
    const char* record;
    const char* detail;  // after the fixed text of the fault
    bool range;          // number out of range rather than not a number
  };
  const Case cases[] = {
      {"  1  2  x  0  0    1.00000", "'x'", false},
      {"  1  2 -  0  0    1.00000", "'-'", false},
      {"  1  2 1-  0  0    1.00000", "'1-'", false},
      {"  1  2  3  4  5    1.0.000", "'1.0.000'", false},
      {"  1  2  3  4  5    1.5E   ", "'1.5E'", false},
      {"  1  2  3  4  5    1.5E+9999", "'1.5E+9999'", true},
      {"  1  2  3  4  5       1E999", "'1E999'", true},
      {"  1  2  3  4  5        1.5-", "'1.5-'", false},
      {"  1  2  3  4  5          .  ", "'.'", false},
      {"  1  2  3  4  5         - . ", "'-.'", false},
  };
  std::string text;
  for (const Case& c : cases) text += std::string(c.record) + "\r\n";
  testsupport::write_file(path, text);
  io::open(4, path, io::OpenMode::Old);
  std::int32_t k[5];
  double a = 0;
  const io::FmtVar vars[] = {io::fvar(k[0]), io::fvar(k[1]), io::fvar(k[2]), io::fvar(k[3]), io::fvar(k[4]),
                             io::fvar(a)};
  const io::Format f("(I3,4I3,2X,F13.5)");
  // Records passed over (pass_fmt) are checked as strictly as those read.
  for (const bool pass : {false, true}) {
    SCOPED_TRACE(pass ? "pass_fmt" : "read_fmt");
    io::open(4, path, io::OpenMode::Old);
    auto read = [&] { pass ? io::pass_fmt(4, f, vars, 1) : io::read_fmt(4, f, vars); };
    int line = 0;
    for (const Case& c : cases) {
      ++line;
      SCOPED_TRACE(c.record);
      try {
        read();
        ADD_FAILURE() << "no stop";
      } catch (const io::Stop& s) {
        EXPECT_EQ(s.kind, io::Stop::Kind::Error);
        EXPECT_EQ(s.text, std::string("run-time error ") + (c.range ? "F2003" : "F2002") + ": READ(" + path +
                              ")\n- " + (c.range ? "number out of range" : "not a number") + ": line " +
                              std::to_string(line) + ": " + c.detail + "\n");
      }
    }
    try {
      read();
      ADD_FAILURE() << "no stop";
    } catch (const io::Stop& s) {
      EXPECT_EQ(s.text, "run-time error F2001: READ(" + path + ")\n- end of file: line " +
                            std::to_string(line + 1) + "\n");
    }
    io::close(4);
  }
}

// Passing over records: plain ones are only checked, others read by the
// field rules; a bad one ends the run with the line it is on, wherever it
// lies among the records passed; as does the end of the file; variables of
// the wrong kind fail as they fail a read.
TEST_F(FormatUnits, PassingOverRecordsChecksEachAsAReadWould) {
  const std::string path = dir.file("SERIES85");
  const std::vector<std::string> good = {
      "  1  2  0  0  0    22639.58578",  // plain
      "  2 +2  0 -1  0     4586.43830",  // a sign the plain shape leaves to the field rules
      "  3  2, 0  0    2369.91394",      // a comma ends a field early
      "  4  0  0  2  0      769.02571",
  };
  std::int32_t k[5];
  double a = 0;
  const io::FmtVar vars[] = {io::fvar(k[0]), io::fvar(k[1]), io::fvar(k[2]), io::fvar(k[3]), io::fvar(k[4]),
                             io::fvar(a)};
  const io::Format f("(I3,4I3,2X,F13.5)");
  struct Case {
    const char* name;
    int bad_line;                      // 0: none; else that record has an 'x' for its fourth field
    std::vector<std::int32_t> counts;  // pass_fmt calls, then one read_fmt
    const char* report;                // printf form with the path; nullptr: the read gives record 4
  };
  const Case cases[] = {
      {"three, then a read of the fourth", 0, {3}, nullptr},
      {"none, one, two, then the read", 0, {0, 1, 2}, nullptr},
      {"over a bad plain record", 1, {4}, "run-time error F2002: READ(%s)\n- not a number: line 1: 'x'\n"},
      {"over a bad record that is not plain", 3, {2, 2},
       "run-time error F2002: READ(%s)\n- not a number: line 3: 'x'\n"},
      {"past the end", 0, {2, 3}, "run-time error F2001: READ(%s)\n- end of file: line 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = good;
    if (c.bad_line > 0) lines[c.bad_line - 1].replace(9, 3, "  x");
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    testsupport::write_file(path, text);
    io::open(4, path, io::OpenMode::Old);
    try {
      for (std::int32_t n : c.counts) io::pass_fmt(4, f, vars, n);
      io::read_fmt(4, f, vars);
      EXPECT_EQ(c.report, nullptr);
      EXPECT_EQ(k[0], 4);
      EXPECT_EQ(a, 769.02571);
    } catch (const io::Stop& s) {
      ASSERT_NE(c.report, nullptr) << s.text;
      char want[512];
      std::snprintf(want, sizeof want, c.report, path.c_str());
      EXPECT_EQ(s.text, want);
    }
    io::close(4);
  }
  // An I field into a real variable: the records fail as a read fails.
  const io::FmtVar wrong[] = {io::fvar(a), io::fvar(k[1]), io::fvar(k[2]), io::fvar(k[3]), io::fvar(k[4]),
                              io::fvar(a)};
  io::open(4, path, io::OpenMode::Old);
  const io::Stop read_stop = testsupport::stop_of([&] { io::read_fmt(4, f, wrong); });
  io::close(4);
  io::open(4, path, io::OpenMode::Old);
  const io::Stop pass_stop = testsupport::stop_of([&] { io::pass_fmt(4, f, wrong, 3); });
  io::close(4);
  EXPECT_EQ(pass_stop.kind, io::Stop::Kind::Error);
  EXPECT_EQ(pass_stop.text, read_stop.text);
}

TEST_F(FormatUnits, MenuAnswerFromTheConsole) {
  const testsupport::ConsoleReads keys(dir.file("keys.txt"), "12\n\n 1\n");
  const io::Format a("(A)");
  char ch = 'Z';
  const io::FmtVar cv[] = {io::fvar(ch)};
  std::string got;
  while (io::try_read_fmt(io::console, a, cv) == io::ReadStatus::Ok) got += ch;
  EXPECT_EQ(got, "1  ");
}

}  // namespace test_io_format
}  // namespace
