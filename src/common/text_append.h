// Building text from pieces in one pass, in place of chains of + on temporary strings (which also set
// off GCC 12's false -Wrestrict warnings once it inlines them).
#pragma once

#include <string>
#include <string_view>

namespace vornak {

// Appends each piece (strings and string literals) to out, in order.
template <typename... Parts>
void Append(std::string& out, const Parts&... parts) {
  (out.append(std::string_view(parts)), ...);
}

// The pieces joined into one new string.
template <typename... Parts>
std::string Concat(const Parts&... parts) {
  std::string out;
  out.reserve((std::string_view(parts).size() + ...));
  Append(out, parts...);
  return out;
}

}  // namespace vornak
