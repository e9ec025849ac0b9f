#pragma once
// Report lines filled from templates, as the scoreboard bulletin and the
// fixed-column reports lay them out:
//   a run of '#' (with ',' and '.' among them) is one number field as wide as
//     the run, rounded to the digits after its '.', right-aligned; a ',' in the
//     run groups the digits left of the point by threes; a number too wide for
//     its field is printed in full with '%' in front;
//   "\  ...  \" is a text field as wide as the backslashes and blanks between
//     them, cut or padded with blanks on the right;
//   '&' prints a text unchanged;
//   any other character is printed as it stands.

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kt {

// A number, or a text (which must outlive the PrintUsing it is given to).
using UsingValue = std::variant<double, std::string_view>;

// Fills the fields of `format` in order with `values`; a value of the wrong
// kind fills its field with blanks (numbers) or nothing (texts).
std::string PrintUsing(std::string_view format, std::initializer_list<UsingValue> values);
std::string PrintUsing(std::string_view format, const std::vector<UsingValue>& values);

// A template read once, for a report that fills it line after line (a
// scoreboard of thousands of players): Fill is PrintUsing of the template.
class UsingFormat {
 public:
  explicit UsingFormat(std::string_view format);
  std::string Fill(std::initializer_list<UsingValue> values) const;
  std::string Fill(const std::vector<UsingValue>& values) const;

 private:
  struct Piece {
    enum Kind { kLiteral, kNumber, kFixedText, kText } kind;
    size_t at = 0;     // where the piece starts in the template
    size_t width = 0;  // its length in the template: a literal's, or its field's width
    int decimals = 0;  // a number's digits after the point
    bool commas = false;
  };
  std::string Filled(const UsingValue* values, size_t count) const;
  std::string format_;
  std::vector<Piece> pieces_;
};

// One number field: `width` positions, `decimals` after the point, grouped by
// threes when `commas`. Too wide: '%' and the whole number.
std::string FormatNumberField(double value, int width, int decimals, bool commas);

}  // namespace kt
