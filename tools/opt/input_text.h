// Line and token reading shared by the readers of the optimiser's input files, with the faults they find
// collected by file and line for message.txt.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornak::opt {

struct TextLine {
  int number = 0;  // 1-based
  std::string_view text;
};

// Splits at CR LF, LF or CR (each one line break) and keeps empty lines, so numbers match an editor's.
std::vector<TextLine> SplitLines(std::string_view text);

// The white-space-free tokens of a line, split at blanks, tabs and commas.
std::vector<std::string> LineTokens(std::string_view text);

// A whole token as a finite number; a Fortran exponent letter d or D reads as e (".2d9" is 0.2e9).
bool ParseReal(std::string_view token, double& value);
// A whole token as an integer.
bool ParseInteger(std::string_view token, int& value);

// A token made safe to quote in a message: printable ASCII only, at most 24 characters.
std::string Quoted(std::string_view token);

struct Finding {
  std::string file;  // empty for faults of no one file
  int line = 0;      // 0 when the fault belongs to no one line
  std::string text;
  bool error = true;
};

class Findings {
 public:
  void Error(const std::string& file, int line, const std::string& text) { Add(file, line, text, true); }
  void Note(const std::string& file, int line, const std::string& text) { Add(file, line, text, false); }
  bool HasErrors() const { return errors_ > 0; }
  int errorCount() const { return errors_; }
  const std::vector<Finding>& items() const { return items_; }
  // "out.txt line 5: text" (or without the line part).
  static std::string Describe(const Finding& f);

 private:
  void Add(const std::string& file, int line, const std::string& text, bool error);
  std::vector<Finding> items_;
  int errors_ = 0;
};

}  // namespace vornak::opt
