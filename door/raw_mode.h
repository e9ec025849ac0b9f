#pragma once
// Raw terminal mode, held by one object for every terminal the call uses:
// set when a terminal is added, restored when the object goes (on every way
// out, EndCall and signals included, since those unwind to main).

#include <termios.h>

#include <vector>

namespace kt {

enum class Parity { kNone, kEven, kOdd };

struct LineSettings {
  Parity parity = Parity::kNone;
  int data_bits = 8;
};

class RawMode {
 public:
  RawMode() = default;
  ~RawMode() { RestoreAll(); }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

  // Puts a terminal into raw mode with the given parity and data bits,
  // keeping its speed; a descriptor already held gets the new settings and
  // is still put back as first found. Does nothing for a non-terminal.
  // Returns false when the terminal refused the settings.
  bool Add(int fd, LineSettings settings = {});
  // Puts every terminal back as it was found.
  void RestoreAll();

 private:
  struct Saved {
    int fd;
    termios original;
  };
  std::vector<Saved> saved_;
};

}  // namespace kt
