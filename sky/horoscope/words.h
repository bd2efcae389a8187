// Words of the sky layer's messages and report that agree with their numbers.
#pragma once

#include <string>

namespace sky {

// The ending of a noun counted n times: "" for one, "s" for any other count.
inline const char* plural(long n) { return n == 1 ? "" : "s"; }

// "1 date", "0 dates", "7 dates": the count and the noun.
inline std::string counted(long n, const char* noun) { return std::to_string(n) + " " + noun + plural(n); }

}  // namespace sky
