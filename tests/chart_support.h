// What the chart's tests share: each body's dot as the SVG marks it.
#pragma once

#include <array>
#include <string>

#include "common/bodies.h"

namespace charttest {

// A dot's marks: found, its fill, given, and inside ("" when the attribute
// is absent).
struct Dot {
  bool found = false;
  std::string fill, given, inside;
};

// The value of attribute `name` in the tag `tag`, "" when absent.
inline std::string attribute(const std::string& tag, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size();
  return tag.substr(from, tag.find('"', from) - from);
}

// The dots of the seven bodies (body order): the elements that carry
// data-body. A body's second dot leaves found false (a chart has one each).
inline std::array<Dot, kav::kBodies> dots(const std::string& svg) {
  std::array<Dot, kav::kBodies> out{};
  std::array<int, kav::kBodies> seen{};
  for (std::size_t at = svg.find(" data-body=\""); at != std::string::npos; at = svg.find(" data-body=\"", at + 1)) {
    const std::size_t open = svg.rfind('<', at), close = svg.find('>', at);
    const std::string tag = svg.substr(open, close - open);
    const std::string body = attribute(tag, "data-body");
    for (int b = 0; b < kav::kBodies; ++b) {
      if (body != kav::kBodyName[b]) continue;
      out[b] = {++seen[b] == 1, attribute(tag, "fill"), attribute(tag, "data-given"), attribute(tag, "data-inside")};
    }
  }
  return out;
}

}  // namespace charttest
