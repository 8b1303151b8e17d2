// Token splitting and number readers; nothing here depends on the process locale.
#include "common/tokens.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace vornak {

int SplitTokens(std::string_view text, std::string_view delimiters, std::vector<std::string>& out) {
  out.clear();
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    while (i < n && delimiters.find(text[i]) != std::string_view::npos) ++i;
    size_t start = i;
    while (i < n && delimiters.find(text[i]) == std::string_view::npos) ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return static_cast<int>(out.size());
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the numeric prefix starting at pos (sign included); 0 when there is no number.
size_t NumberPrefix(std::string_view s, size_t pos) {
  size_t i = pos;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      i = j;
    }
  }
  return i - pos;
}

double ParseNumberAt(std::string_view s, size_t pos, size_t len) {
  bool negative = false;
  if (s[pos] == '+' || s[pos] == '-') {
    negative = s[pos] == '-';
    ++pos;
    --len;
  }
  double v = 0.0;
  const char* first = s.data() + pos;
  auto [ptr, ec] = std::from_chars(first, first + len, v, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Decide overflow against underflow by the decimal exponent's size.
    bool tiny = true;
    for (size_t k = 0; k < len; ++k) {
      char c = first[k];
      if (c == 'e' || c == 'E') break;
      if (c >= '1' && c <= '9') {
        tiny = false;
        break;
      }
    }
    size_t e = std::string_view(first, len).find_first_of("eE");
    if (!tiny && e != std::string_view::npos) tiny = first[e + 1] == '-';
    v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -v : v;
}

}  // namespace

int TokenInt(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long v = 0;
  while (i < s.size() && IsDigit(s[i])) {
    if (v <= static_cast<long long>(INT_MAX) + 1) v = v * 10 + (s[i] - '0');
    ++i;
  }
  if (negative) v = -v;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

double TokenNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  size_t len = NumberPrefix(s, i);
  if (len == 0) return 0.0;
  return ParseNumberAt(s, i, len);
}

bool WholeTokenNumber(std::string_view s, double& value) {
  size_t len = NumberPrefix(s, 0);
  if (len == 0 || len != s.size()) return false;
  value = ParseNumberAt(s, 0, len);
  return true;
}

bool ParseIntField(std::string_view s, int& value) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digitsStart = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  if (i == digitsStart) return false;
  size_t end = i;
  while (i < s.size() && IsSpace(s[i])) ++i;
  if (i != s.size()) return false;
  long long v = 0;
  for (size_t k = digitsStart; k < end; ++k) {
    v = v * 10 + (s[k] - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (s[start] == '-') v = -v;
  if (v > INT_MAX || v < INT_MIN) return false;
  value = static_cast<int>(v);
  return true;
}

bool ParseNumberField(std::string_view s, double& value) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  size_t len = NumberPrefix(s, i);
  if (len == 0) return false;
  size_t j = i + len;
  while (j < s.size() && IsSpace(s[j])) ++j;
  if (j != s.size()) return false;
  double v = ParseNumberAt(s, i, len);
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace vornak
