// kav_sky's arguments as text: the command line quoted so that a shell
// reads it back, and the option nearest to a misspelt one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sky {

// One argument as a POSIX shell reads it back: as it stands when it holds
// only letters, digits and @%+=:,./_- ; else in single quotes (a quote in it
// as '\''); an argument with control characters in bash's $'...' with \xHH.
std::string shell_quoted(std::string_view arg);

// The arguments quoted and joined by blanks.
std::string shell_command(const std::vector<std::string>& args);

// The valid long option (without "--") nearest to `name`: the only one that
// `name` begins, else the closest within a few edits (letters left out,
// added, changed or swapped); "" when none is close.
std::string nearest_option(std::string_view name, const std::vector<std::string>& options);

}  // namespace sky
