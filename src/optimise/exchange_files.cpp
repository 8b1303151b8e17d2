// load.txt and the readers of optmem.txt and violate.txt.
#include "optimise/exchange_files.h"

#include <climits>

#include "common/number_format.h"
#include "common/tokens.h"

namespace vornak {

namespace {

// 載荷条件の数
constexpr char kJpLoadCount[] = "\x8D\xDA\x89\xD7\x8F\xF0\x8C\x8F\x82\xCC\x90\x94";
// 載荷条件番号
constexpr char kJpLoadNumber[] = "\x8D\xDA\x89\xD7\x8F\xF0\x8C\x8F\x94\xD4\x8D\x86";
// 節点番号の範囲
constexpr char kJpLoadRange[] = "\x90\xDF\x93\x5F\x94\xD4\x8D\x86\x82\xCC\x94\xCD\x88\xCD";
// 荷重ベクトル(x,y,z方向)
constexpr char kJpLoadVector[] = "\x89\xD7\x8F\x64\x83\x78\x83\x4E\x83\x67\x83\x8B(x,y,z\x95\xFB\x8C\xFC)";

// A 1-based index from a file as a 0-based one, without overflowing at the int32 limits.
int32_t ZeroBased(const std::string& token) {
  const long long v = static_cast<long long>(TokenInt(token)) - 1;
  return v < INT_MIN ? INT_MIN : static_cast<int32_t>(v);
}

}  // namespace

std::string LoadFileText(const CBoneTree& tree) {
  std::string s = FormatInt(static_cast<long long>(tree.m_aLoads.size())) + "\t:" + kJpLoadCount + "\n\n";
  long long number = 0;
  for (const BoneLoad& l : tree.m_aLoads) {
    s += FormatInt(++number) + "\t:" + kJpLoadNumber + "\n";
    s += FormatInt(l.node1 + 1LL) + " " + FormatInt(l.node2 + 1LL) + "\t:" + kJpLoadRange + "\n";
    s += FormatFixed(l.px) + " " + FormatFixed(l.py) + " " + FormatFixed(l.pz) + "\t:" + kJpLoadVector +
         "\n\n";
  }
  return s;
}

std::vector<MemberSection> ParseOptimisedMembers(const std::string& content) {
  std::vector<std::string> tokens;
  SplitTokens(content, " ,\t\n\r", tokens);
  std::vector<MemberSection> sections;
  sections.reserve(tokens.size() / 4);
  for (size_t i = 0; i + 4 <= tokens.size(); i += 4)
    sections.push_back({ZeroBased(tokens[i + 1]), ZeroBased(tokens[i + 2]), TokenNumber(tokens[i + 3])});
  return sections;
}

std::unique_ptr<CBoneTree> ParseGeneratedNetwork(const std::string& nodeText, const std::string* memberText) {
  const char* separators = " ,\t\n\r";
  auto network = std::make_unique<CBoneTree>();
  std::vector<std::string> tokens;
  SplitTokens(nodeText, separators, tokens);
  network->m_aNodes.reserve(tokens.size() / 4);
  for (size_t i = 0; i + 4 <= tokens.size(); i += 4)
    network->m_aNodes.push_back(
        {TokenNumber(tokens[i + 1]), TokenNumber(tokens[i + 2]), TokenNumber(tokens[i + 3]), 0});
  if (memberText) {
    SplitTokens(*memberText, separators, tokens);
    network->m_aMembers.reserve(tokens.size() / 3);
    for (size_t i = 0; i + 3 <= tokens.size(); i += 3)
      network->m_aMembers.push_back({ZeroBased(tokens[i + 1]), ZeroBased(tokens[i + 2])});
  }
  return network;
}

std::vector<BoneMember> ParseViolations(const std::string& content) {
  std::vector<std::string> lines;
  SplitTokens(content, "\n\r", lines);
  std::vector<BoneMember> violations;
  std::vector<std::string> tokens;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (SplitTokens(lines[i], "\t ", tokens) > 2)
      violations.push_back({ZeroBased(tokens[1]), ZeroBased(tokens[2])});
  }
  return violations;
}

std::string OptimiserMessageText(const std::string* message) {
  std::string s = "Optimizing message:\r\n";
  if (message) s += *message;
  return s;
}

}  // namespace vornak
