// Line splitting, strict token numbers and the list of input faults.
#include "input_text.h"

#include "common/number_format.h"
#include "common/tokens.h"

namespace vornak::opt {

std::vector<TextLine> SplitLines(std::string_view text) {
  std::vector<TextLine> lines;
  size_t start = 0;
  int number = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\r' && c != '\n') continue;
    lines.push_back({number++, text.substr(start, i - start)});
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back({number, text.substr(start)});
  return lines;
}

std::vector<std::string> LineTokens(std::string_view text) {
  std::vector<std::string> tokens;
  SplitTokens(text, " \t,\v\f", tokens);
  return tokens;
}

bool ParseReal(std::string_view token, double& value) {
  std::string t(token);
  for (char& c : t) {
    if (c == 'd' || c == 'D') c = 'e';
  }
  return ParseNumberField(t, value);
}

bool ParseInteger(std::string_view token, int& value) { return ParseIntField(token, value); }

std::string Quoted(std::string_view token) {
  std::string out = "\"";
  size_t n = 0;
  for (char c : token) {
    if (n == 24) {
      out += "...";
      break;
    }
    unsigned char u = static_cast<unsigned char>(c);
    out += (u >= 0x20 && u < 0x7f) ? c : '?';
    ++n;
  }
  out += '"';
  return out;
}

std::string Findings::Describe(const Finding& f) {
  std::string s;
  if (!f.file.empty()) {
    s += f.file;
    if (f.line > 0) s += " line " + FormatInt(f.line);
    s += ": ";
  }
  return s + f.text;
}

void Findings::Add(const std::string& file, int line, const std::string& text, bool error) {
  if (error) ++errors_;
  // A badly broken file would otherwise fill message.txt with thousands of lines.
  constexpr size_t kMaxItems = 60;
  if (items_.size() < kMaxItems) {
    items_.push_back({file, line, text, error});
  } else if (items_.size() == kMaxItems) {
    items_.push_back({"", 0, "(further findings left out)", false});
  }
}

}  // namespace vornak::opt
