#pragma once
// The record store over ktdata.dat: 137-byte records numbered from 1, one
// seek per record, no caching. Reads past the end give a zero record.

#include <string>

#include "gamedata/record.h"

namespace kt {

constexpr const char* kDataFileName = "ktdata.dat";

class DataFile {
 public:
  DataFile() = default;
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  DataFile(DataFile&& other) noexcept;
  DataFile& operator=(DataFile&& other) noexcept;

  // Opens (creating an empty file if missing) for reading and writing; the
  // name is matched without regard to case (GameFilePath).
  // Throws std::system_error when the file cannot be opened.
  void Open(const std::string& path = kDataFileName);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Whole records in the file; a partial last record (a damaged file) is not
  // counted, reads as its bytes padded with zeros and is replaced when written.
  int RecordCount() const;
  Record ReadRecord(int n) const;
  // Writes record n; beyond the end the file grows. Throws std::system_error.
  void WriteRecord(int n, const Record& r);
  // Empties the file (the initialisation programs start from nothing).
  void Truncate();

  // Read-modify-write of a single number field.
  double GetNumber(int n, int offset) const;
  void SetNumber(int n, int offset, double value);

 private:
  int fd_ = -1;
};

// Opens ktdata.dat in the current directory.
DataFile OpenDataFile();

}  // namespace kt
