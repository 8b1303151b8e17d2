// Builds archive bytes by hand, so the expected stored forms do not come from the code under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace vornak::test_support {

// Little-endian integers and doubles, and strings behind a one-byte length, as the archive holds them.
struct ArchiveBytes {
  std::string b;
  ArchiveBytes& i32(int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF));
    return *this;
  }
  ArchiveBytes& f64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int k = 0; k < 8; ++k) b.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
    return *this;
  }
  ArchiveBytes& str(const std::string& s) {
    b.push_back(static_cast<char>(s.size()));
    b += s;
    return *this;
  }
};

}  // namespace vornak::test_support
