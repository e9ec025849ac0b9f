#include "gamedata/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "gamedata/device_retry.h"

namespace kt {

namespace {
[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}
off_t RecordPosition(int n) { return static_cast<off_t>(n - 1) * kRecordSize; }
}  // namespace

DataFile::~DataFile() { Close(); }

DataFile::DataFile(DataFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataFile& DataFile::operator=(DataFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void DataFile::Open(const std::string& path) {
  Close();
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) ThrowErrno("cannot open " + path);
}

void DataFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int DataFile::RecordCount() const {
  if (fd_ < 0) return 0;
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowErrno("cannot size data file");
  return static_cast<int>(st.st_size / kRecordSize);
}

Record DataFile::ReadRecord(int n) const {
  if (fd_ < 0 || n < 1) return Record{};
  return RetryDeviceOperation([&] {
    Record r;
    size_t done = 0;
    while (done < r.bytes.size()) {
      ssize_t got = ::pread(fd_, r.bytes.data() + done, r.bytes.size() - done,
                            RecordPosition(n) + static_cast<off_t>(done));
      if (got < 0) {
        if (errno == EINTR) continue;
        ThrowErrno("cannot read record " + std::to_string(n));
      }
      if (got == 0) break;  // end of file: the rest stays zero
      done += static_cast<size_t>(got);
    }
    return r;
  });
}

void DataFile::WriteRecord(int n, const Record& r) {
  if (fd_ < 0) throw std::system_error(EBADF, std::generic_category(), "data file not open");
  if (n < 1) throw std::system_error(EINVAL, std::generic_category(), "bad record number");
  RetryDeviceOperation([&] {
    size_t done = 0;
    while (done < r.bytes.size()) {
      ssize_t put = ::pwrite(fd_, r.bytes.data() + done, r.bytes.size() - done,
                             RecordPosition(n) + static_cast<off_t>(done));
      if (put < 0) {
        if (errno == EINTR) continue;
        ThrowErrno("cannot write record " + std::to_string(n));
      }
      done += static_cast<size_t>(put);
    }
  });
}

void DataFile::Truncate() {
  if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0) ThrowErrno("cannot empty data file");
}

double DataFile::GetNumber(int n, int offset) const { return kt::GetNumber(ReadRecord(n), offset); }

void DataFile::SetNumber(int n, int offset, double value) {
  Record r = ReadRecord(n);
  kt::SetNumber(r, offset, value);
  WriteRecord(n, r);
}

DataFile OpenDataFile() {
  DataFile f;
  f.Open();
  return f;
}

}  // namespace kt
