#pragma once
// A table of text for the sysop's listings: each column as wide as the
// widest of its cells and its heading, so no value is ever cut.

#include <ostream>
#include <string>
#include <vector>

namespace kt {

class TextTable {
 public:
  enum class Align { kLeft, kRight };

  // Columns in their order, then rows of one cell per column.
  void Column(std::string heading, Align align);
  void Row(std::vector<std::string> cells);

  // Every line starts with `indent`; columns are one blank apart, and lines
  // carry no blanks at their end.
  void Print(std::ostream& out, const std::string& indent = "") const;

 private:
  struct ColumnSpec {
    std::string heading;
    Align align;
  };
  std::vector<ColumnSpec> columns_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace kt
