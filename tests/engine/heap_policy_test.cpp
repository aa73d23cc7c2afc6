// The heap's growth lands on memory that may take 2 MB pages, where the
// system gives them on request.
#include "engine/render/heap_policy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Below the size from which glibc maps a block of its own, above any room
// left at the top of a test's heap.
constexpr size_t kBlock = size_t{16} << 20;

std::string ThpMode() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(in, modes);
  return modes;
}

// The "THPeligible" line of the mapping that holds `address`; empty when
// no mapping does or the kernel does not say.
std::string EligibilityAt(uintptr_t address) {
  std::ifstream in("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> from >> dash >> to && dash == '-') {
      inside = address >= from && address < to;
      continue;
    }
    if (inside && line.rfind("THPeligible:", 0) == 0) return line;
  }
  return "";
}

TEST(HeapPolicyTest, GrowthAfterTheAdviceMayTakeLargePages) {
  if (ThpMode().find("[never]") != std::string::npos || ThpMode().empty())
    GTEST_SKIP() << "the system gives no transparent huge pages";
  csKeepFreedHeapMemory();
  auto* block = static_cast<char*>(std::malloc(kBlock));
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, 4096);
  csUseLargeHeapPages();
  const auto last = reinterpret_cast<uintptr_t>(block + kBlock - 1);
  const std::string eligible = EligibilityAt(last);
  std::free(block);
  if (eligible.empty()) GTEST_SKIP() << "the kernel does not say what may take large pages";
  EXPECT_NE(eligible.find('1'), std::string::npos) << eligible;
}

}  // namespace
