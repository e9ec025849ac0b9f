/*
 * Writes JSON text to a stream in the order of calls. JsonWriter keeps a stack with one flag per
 * open object or array telling whether it has had a value yet, so BeforeValue puts a comma before
 * every value but the first. A Key sets after_key_, so the value that follows it gets no comma.
 * Each Begin call pushes a flag and its End call pops it, so callers pair them.
 */
#include "sysop/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kt {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c >= 0x20 && c < 0x7F) out += ch;
    else {
      // Control bytes and the PC's characters above 127: each byte as the
      // code point of the same number.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    }
  }
  return out + "\"";
}

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";  // never stored; JSON has no such number
  // Negative zero compares equal to zero and so also prints as 0.
  if (value == 0) return "0";
  char text[64];
  // to_chars gives the shortest text that reads back as the same double.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

void JsonWriter::BeforeValue() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.back()) out_ << ',';
  first_.back() = false;
}

void JsonWriter::BeginObject() {
  BeforeValue();
  out_ << '{';
  first_.push_back(true);
}

void JsonWriter::EndObject() {
  first_.pop_back();
  out_ << '}';
}

void JsonWriter::BeginArray() {
  BeforeValue();
  out_ << '[';
  first_.push_back(true);
}

void JsonWriter::EndArray() {
  first_.pop_back();
  out_ << ']';
}

void JsonWriter::Key(std::string_view name) {
  BeforeValue();
  out_ << JsonString(name) << ':';
  after_key_ = true;
}

void JsonWriter::String(std::string_view text) {
  BeforeValue();
  out_ << JsonString(text);
}

void JsonWriter::Number(double value) {
  BeforeValue();
  out_ << JsonNumber(value);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ << (value ? "true" : "false");
}

void JsonWriter::Null() {
  BeforeValue();
  out_ << "null";
}

}  // namespace kt
