// Compiling a format descriptor string: the items, the I and F fields at
// their columns, and the plan that reads a record of the plain shape.
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "io/format_plan.h"

namespace io {
namespace formatted {
namespace {

class Parser {
 public:
  Parser(std::string_view s, Compiled& c) : s_(s), items_(c.items), texts_(c.texts) {}

  void parse() {
    skip_ws();
    expect('(');
    list();
    expect(')');
    skip_ws();
    if (i_ != s_.size()) bad("text after the closing parenthesis");
  }

 private:
  [[noreturn]] void bad(const char* why) { throw std::invalid_argument("format " + std::string(s_) + ": " + why); }
  void skip_ws() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  void expect(char c) {
    skip_ws();
    if (i_ >= s_.size() || s_[i_] != c) bad("unexpected character");
    ++i_;
  }
  // The character at i_ + k in upper case; 0 past the end.
  char upper_at(std::size_t k) const {
    return i_ + k < s_.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i_ + k]))) : 0;
  }
  int number() {
    int n = 0;
    bool any = false;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      n = n * 10 + (s_[i_++] - '0');
      any = true;
      if (n > 10000) bad("number too large");
    }
    return any ? n : -1;
  }
  // The width of an I or F field; `missing` is the complaint when there is none.
  int field_width(const char* missing) {
    const int w = number();
    if (w <= 0) bad(missing);
    if (w > kMaxField) bad("field wider than 64");
    return w;
  }
  void list() {
    for (;;) {
      item();
      skip_ws();
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        continue;
      }
      return;
    }
  }
  void item() {
    skip_ws();
    if (i_ >= s_.size()) bad("unexpected end");
    if (s_[i_] == '\'') return text();
    const int count = number();
    const int repeat = count < 0 ? 1 : count;
    skip_ws();
    if (i_ >= s_.size()) bad("unexpected end");
    const char c = upper_at(0);
    if (c == '(') return group(repeat);
    ++i_;
    if (c == 'L' || c == 'R') return mode(c, count);
    Item it{Op::Skip};
    int times = repeat;
    switch (c) {
      case 'X':
        it.w = repeat;
        times = 1;
        break;
      case 'I':
        it.op = Op::Int;
        it.w = field_width("I needs a width");
        break;
      case 'F':
        it.op = Op::Real;
        it.w = field_width("F needs a width");
        expect('.');
        it.d = number();
        if (it.d < 0 || it.d >= it.w) bad("F needs decimals below its width");
        it.mode = mode_;
        break;
      case 'A': {
        it.op = Op::Chars;
        const int w = number();
        it.w = w < 0 ? 0 : w;
        break;
      }
      default:
        bad("unknown descriptor");
    }
    if (items_.size() + static_cast<std::size_t>(times) > kMaxItems) bad("too many descriptors");
    for (int r = 0; r < times; ++r) items_.push_back(it);
  }

  // 'text', the opening apostrophe at i_; '' inside stands for one apostrophe.
  void text() {
    ++i_;
    const std::size_t pos = texts_.size();
    for (;;) {
      if (i_ >= s_.size()) bad("unterminated text");
      if (s_[i_] == '\'') {
        if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
          texts_ += '\'';
          i_ += 2;
          continue;
        }
        ++i_;
        break;
      }
      texts_ += s_[i_++];
    }
    Item it{Op::Text};
    it.text_pos = pos;
    it.text_len = texts_.size() - pos;
    items_.push_back(it);
  }

  // n(...), the parenthesis at i_: the group's items `repeat` times.
  void group(int repeat) {
    ++i_;
    const std::size_t first = items_.size();
    list();
    expect(')');
    const std::vector<Item> items(items_.begin() + static_cast<long>(first), items_.end());
    if (first + items.size() * static_cast<std::size_t>(repeat) > kMaxItems) bad("too many descriptors");
    for (int r = 1; r < repeat; ++r) items_.insert(items_.end(), items.begin(), items.end());
  }

  // LZP / LZS: leading zero of an F field below 1 printed / suppressed (the
  // default); RN / RP: F rounded to nearest from the binary value / the
  // default rounding. Each applies to the F descriptors after it.
  void mode(char c, int count) {
    if (count >= 0) bad("a mode descriptor takes no repeat count");
    const char a = upper_at(0), b = upper_at(1);
    if (c == 'L' && a == 'Z' && (b == 'P' || b == 'S')) {
      i_ += 2;
      mode_ = b == 'P' ? (mode_ | kLeadZero) : (mode_ & ~kLeadZero);
    } else if (c == 'R' && (a == 'N' || a == 'P')) {
      i_ += 1;
      mode_ = a == 'N' ? (mode_ | kNearest) : (mode_ & ~kNearest);
    } else {
      bad("unknown descriptor");
    }
  }

  std::uint8_t mode_ = 0;
  std::string_view s_;
  std::size_t i_ = 0;
  std::vector<Item>& items_;
  std::string& texts_;
};

// The fixed columns of the I and F fields; none with an A, whose width is
// the variable's and whose variable sits among theirs.
void compile_fields(Compiled& c) {
  c.fields.reserve(static_cast<std::size_t>(std::count_if(
      c.items.begin(), c.items.end(), [](const Item& it) { return it.op == Op::Int || it.op == Op::Real; })));
  std::uint32_t pos = 0;
  for (const Item& it : c.items) {
    if (it.op == Op::Chars) {
      c.fields.clear();
      return;
    }
    if (it.op == Op::Int || it.op == Op::Real)
      c.fields.push_back({pos, pos + static_cast<std::uint32_t>(it.w), it.d, it.op});
    if (it.op != Op::Text) pos += static_cast<std::uint32_t>(it.w);  // texts take no columns on reading
  }
  for (std::size_t k = c.fields.size(); k-- > 0;) {
    Field& fd = c.fields[k];
    if (fd.op != Op::Int || fd.end - fd.pos != 3) continue;
    const bool next = k + 1 < c.fields.size() && c.fields[k + 1].run3 > 0 && c.fields[k + 1].pos == fd.end;
    fd.run3 = next ? c.fields[k + 1].run3 + 1 : 1;
  }
}

// An F step over the 16 columns that end with field fd (see Step).
Step real_step(const Field& fd) {
  Step s{};
  const std::uint32_t w = fd.end - fd.pos;
  s.kind = w <= 9 ? StepKind::Real8 : StepKind::Real16;
  s.pos = fd.end;
  s.n = static_cast<std::uint16_t>(fd.d);
  s.point = static_cast<std::int16_t>(-1 - fd.d);
  // Columns of the word: 16 - w .. 15 the field, 15 - d the point.
  const int first = 16 - static_cast<int>(w), point = 15 - fd.d;
  for (int b = 0; b < 16; ++b) {
    const bool whole = b >= first && b < point, decimal = b > point;
    s.mask[0][b] = whole || decimal ? 0xFF : 0;
    s.mask[1][b] = whole && b == first ? 0xFF : 0;
    s.mask[2][b] = whole && b > first ? 0xFF : 0;
    s.mask[3][b] = b < first || b == point ? 0xFF : 0;
    s.mask[4][b] = decimal ? 0xFF : 0;
    s.mask[5][b] = b > first && b <= point ? 0xFF : 0;
    if (whole) s.whole = static_cast<std::uint16_t>(s.whole | (1u << b));
  }
  return s;
}

void compile_plan(Compiled& c) {
  const std::vector<Field>& fields = c.fields;
  if (fields.empty()) return;
  const std::uint32_t len = fields.back().end;
  c.plan.reserve(fields.size());  // a step takes one field or more
  for (std::size_t k = 0; k < fields.size();) {
    const Field& fd = fields[k];
    const std::uint32_t w = fd.end - fd.pos;
    // I3 fields five at a time: the word of the last five must lie in the record.
    std::uint32_t run = std::min<std::uint32_t>(fd.run3, 0xFFFF);
    while (run > 0 && fd.pos + 15 * ((run - 1) / 5) + 16 > len) --run;
    Step s{};
    if (run > 0) {
      s.kind = StepKind::Int3Run;
      s.pos = fd.pos;
      s.n = static_cast<std::uint16_t>(run);
    } else if (fd.op == Op::Real && w <= 16 && fd.d >= 1 && fd.end >= 16) {
      s = real_step(fd);
    } else {
      s.kind = StepKind::Single;
    }
    s.var = static_cast<std::uint32_t>(k);
    k += run > 0 ? run : 1;
    c.plan.push_back(s);
  }
  c.plan_length = len;
}

}  // namespace

void compile(std::string_view descriptors, Compiled& c) {
  Parser(descriptors, c).parse();
  std::size_t len = 0;
  for (const Item& it : c.items) len += it.op == Op::Text ? it.text_len : static_cast<std::size_t>(it.w);
  if (len > kMaxRecord) throw std::invalid_argument("format record too long");
  compile_fields(c);
  compile_plan(c);
}

}  // namespace formatted

Format::Format(std::string_view descriptors) {
  auto c = std::make_unique<formatted::Compiled>();
  formatted::compile(descriptors, *c);
  compiled_ = std::move(c);
}

Format::Format(const Format& other) : compiled_(std::make_unique<formatted::Compiled>(*other.compiled_)) {}

Format& Format::operator=(const Format& other) {
  if (this != &other) compiled_ = std::make_unique<formatted::Compiled>(*other.compiled_);
  return *this;
}

Format::~Format() = default;

}  // namespace io
