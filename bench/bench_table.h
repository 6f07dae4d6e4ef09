// The table the benchmarks print: each figure with its anchor (the program
// or plain loop it is held against, measured in the same rounds), ours, the
// ratio and the goal.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline std::string Format(const char* format, double a) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, a);
  return buffer;
}

class Table {
 public:
  // A figure with a goal of at most goal_ratio times the anchor.
  void Add(const std::string& figure, const std::string& anchor_name, double anchor,
           const char* unit, double ours, double goal_ratio) {
    const double ratio = anchor > 0 ? ours / anchor : 0;
    rows_.push_back({figure, anchor_name + " " + Format("%.2f", anchor) + " " + unit,
                     Format("%.2f", ours) + " " + unit, Format("%.2fx", ratio),
                     Format("<= %.2fx", goal_ratio) + (ratio <= goal_ratio ? " met" : " NOT met")});
  }
  // A row of text as it is given.
  void Note(const std::string& figure, const std::string& anchor, const std::string& ours,
            const std::string& ratio, const std::string& goal) {
    rows_.push_back({figure, anchor, ours, ratio, goal});
  }
  // The goal of the last row, where it is no ratio.
  void SetLastGoal(const std::string& goal) {
    if (!rows_.empty()) rows_.back().goal = goal;
  }
  void Print() const {
    std::size_t w[5] = {6, 6, 4, 5, 4};
    for (const Row& r : rows_) {
      w[0] = std::max(w[0], r.figure.size());
      w[1] = std::max(w[1], r.anchor.size());
      w[2] = std::max(w[2], r.ours.size());
      w[3] = std::max(w[3], r.ratio.size());
      w[4] = std::max(w[4], r.goal.size());
    }
    auto line = [&](const std::string& a, const std::string& b, const std::string& c,
                    const std::string& d, const std::string& e) {
      std::printf("| %-*s | %-*s | %-*s | %-*s | %-*s |\n", static_cast<int>(w[0]), a.c_str(),
                  static_cast<int>(w[1]), b.c_str(), static_cast<int>(w[2]), c.c_str(),
                  static_cast<int>(w[3]), d.c_str(), static_cast<int>(w[4]), e.c_str());
    };
    line("Figure", "Anchor", "Ours", "Ratio", "Goal");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(w[0] + 2, '-').c_str(),
                std::string(w[1] + 2, '-').c_str(), std::string(w[2] + 2, '-').c_str(),
                std::string(w[3] + 2, '-').c_str(), std::string(w[4] + 2, '-').c_str());
    for (const Row& r : rows_) line(r.figure, r.anchor, r.ours, r.ratio, r.goal);
  }

 private:
  struct Row {
    std::string figure, anchor, ours, ratio, goal;
  };
  std::vector<Row> rows_;
};

}  // namespace bench
