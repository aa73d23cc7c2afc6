#include <utility>
#include <vector>

#include "engine/api/vfs.h"

namespace {

// Owns the bytes of one file plus a terminating zero, so text readers can
// treat the data as a C string.
class DataBuffer : public scfImplementation<DataBuffer, iDataBuffer> {
 public:
  explicit DataBuffer(std::vector<char> content) : bytes(std::move(content)) {
    bytes.push_back('\0');
  }
  size_t GetSize() const override { return bytes.size() - 1; }
  const char* GetData() const override { return bytes.data(); }

 private:
  std::vector<char> bytes;
};

}  // namespace

csPtr<iDataBuffer> csCreateDataBuffer(std::vector<char> bytes) {
  return csPtr<iDataBuffer>(new DataBuffer(std::move(bytes)));
}
