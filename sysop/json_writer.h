#pragma once
// A small JSON writer for the sysop's exports: objects, arrays, strings with
// every byte outside printable ASCII escaped, numbers in the shortest form
// that reads back as the same value.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The member name of the next value inside an object.
  void Key(std::string_view name);
  void String(std::string_view text);
  void Number(double value);
  void Bool(bool value);
  void Null();

  // Key and value together.
  void Field(std::string_view name, double value) { Key(name), Number(value); }
  void Field(std::string_view name, std::string_view text) { Key(name), String(text); }
  void Field(std::string_view name, const char* text) { Key(name), String(text); }
  void Field(std::string_view name, bool value) { Key(name), Bool(value); }

 private:
  void BeforeValue();
  std::ostream& out_;
  std::vector<bool> first_{true};  // per open container: no member written yet
  bool after_key_ = false;
};

// A text as a JSON string literal, quotes included.
std::string JsonString(std::string_view text);
// A number as JSON: the shortest text that reads back as the same double.
std::string JsonNumber(double value);

}  // namespace kt
