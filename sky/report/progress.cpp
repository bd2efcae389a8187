#include "sky/report/progress.h"

#include <fmt/format.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cmath>

namespace sky {

int terminal_columns(int fd) {
  winsize w{};
  if (::ioctl(fd, TIOCGWINSZ, &w) == 0 && w.ws_col > 0) return w.ws_col;
  return 80;
}

std::string progress_line(int columns, double share_done, double days_per_second, double seconds_left) {
  constexpr int kFullBar = 30, kShortestBar = 10;
  const int room = columns - 1;
  const double share = std::clamp(share_done, 0.0, 1.0);
  const std::string percent = fmt::format("{:3.0f}%", share * 100);
  const std::string speed = fmt::format("  {:.0f} days/s", days_per_second);
  const int left_s = seconds_left < 0 ? 0 : static_cast<int>(std::min(seconds_left, 359999.0));
  const std::string left = fmt::format("  {}:{:02d} left", left_s / 60, left_s % 60);
  auto bar = [&](int width) {
    const int filled = static_cast<int>(share * width);
    std::string b(static_cast<std::size_t>(width) + 3, ' ');
    b.front() = '[';
    b[static_cast<std::size_t>(width) + 1] = ']';
    std::fill_n(b.begin() + 1, filled, '=');
    return b;
  };
  // The parts in the order they go: speed first, then the time left.
  for (const std::string& tail : {speed + left, left, std::string()}) {
    const int rest = static_cast<int>(percent.size() + tail.size());
    const int width = std::min(kFullBar, room - rest - 3);
    if (width >= kShortestBar) return bar(width) + percent + tail;
  }
  const std::string alone = percent.substr(percent.find_first_not_of(' '));
  return room >= static_cast<int>(alone.size()) ? alone : std::string();
}

}  // namespace sky
