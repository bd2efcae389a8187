// The general rules of the I, F and A fields of formatted reading.
#include "io/format_fields.h"

#include "io/number_text.h"

namespace io::formatted {

ReadStatus read_field(std::string_view rec, const Item& it, const FmtVar& v, std::size_t& pos,
                      std::string* bad_field) {
  char field[128];
  std::size_t fn = 0;
  // The loop stops at w characters, at the record's end or just after a comma, whichever comes
  // first.
  std::size_t end = pos + static_cast<std::size_t>(it.w);
  for (std::size_t k = pos; k < end && k < rec.size(); ++k) {
    if (rec[k] == ',') {
      // The comma is consumed, so I4 over "12,5" at pos 0 reads 12 and leaves pos at 3, on the 5.
      end = k + 1;
      break;
    }
    if (rec[k] != ' ' && rec[k] != '\t' && fn < sizeof field) field[fn++] = rec[k];
  }
  // Pos is not clamped to the record, so after a field that runs past the end every later field is
  // empty and reads zero.
  pos = end;
  const std::string_view text(field, fn);
  ParseResult pr = ParseResult::Ok;
  if (it.op == Op::Int) {
    std::int32_t x = 0;
    // An empty field skips the parse and stores the zero above.
    if (fn > 0) pr = parse_int(text, x);
    if (pr == ParseResult::Ok) {
      if (v.integer)
        *v.integer = x;
      else
        pr = ParseResult::Bad;  // an I field read into a variable that is not an integer
    }
  } else {
    double x = 0;
    if (fn > 0) pr = parse_real(text, x, it.d);
    if (pr == ParseResult::Ok) {
      if (v.real)
        *v.real = x;
      else
        pr = ParseResult::Bad;
    }
  }
  if (pr != ParseResult::Ok) {
    if (bad_field) *bad_field = std::string(text);
    return ReadStatus::Error;
  }
  return ReadStatus::Ok;
}

void read_chars(std::string_view rec, std::size_t w, const FmtVar& v, std::size_t& pos) {
  // An Aw wider than the variable fills only len characters but still advances pos by w.
  if (w == 0) w = v.len;
  for (std::size_t k = 0; k < v.len; ++k) {
    const std::size_t at = pos + k;
    v.text[k] = (k < w && at < rec.size()) ? rec[at] : ' ';
  }
  pos += w;
}

}  // namespace io::formatted
