/*
 * Collects column specs and rows, then prints them aligned, padding each cell to the widest entry
 * of its column.
 */
#include "sysop/text_table.h"

#include <algorithm>

namespace kt {

void TextTable::Column(std::string heading, Align align) { columns_.push_back({std::move(heading), align}); }

void TextTable::Row(std::vector<std::string> cells) {
  // A short row is padded with empty cells and a long one is cut, so every row has exactly one
  // cell per column.
  cells.resize(columns_.size());
  rows_.push_back(std::move(cells));
}

void TextTable::Print(std::ostream& out, const std::string& indent) const {
  std::vector<size_t> width(columns_.size());
  for (size_t c = 0; c < columns_.size(); ++c) {
    width[c] = columns_[c].heading.size();
    for (const auto& row : rows_) width[c] = std::max(width[c], row[c].size());
  }
  auto line = [&](auto cell) {
    std::string text = indent;
    for (size_t c = 0; c < columns_.size(); ++c) {
      const std::string& value = cell(c);
      const std::string pad(width[c] - value.size(), ' ');
      if (c > 0) text += ' ';
      text += columns_[c].align == Align::kRight ? pad + value : value + pad;
    }
    // Widths are counted in bytes. Trimming drops the padding of a last left-aligned column, and a
    // line of blanks only becomes empty.
    text.erase(text.find_last_not_of(' ') + 1);
    out << text << "\n";
  };
  line([&](size_t c) -> const std::string& { return columns_[c].heading; });
  for (const auto& row : rows_) line([&](size_t c) -> const std::string& { return row[c]; });
}

}  // namespace kt
