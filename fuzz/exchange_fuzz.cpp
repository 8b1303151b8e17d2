// The files the program reads back from its external programs, and the opt.txt update: any bytes.
#include <string>

#include "common/tree_input.h"
#include "optimise/exchange_files.h"
#include "optimise/report_dxf.h"

using namespace vornak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int which = data[0] % 5;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (which) {
    case 0: {
      auto sections = ParseOptimisedMembers(text);
      CBoneTree tree;
      tree.m_aNodes = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}};
      tree.m_aNormals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
      tree.m_aSections = sections;
      tree.BuildMemberFaces(80.0);
      break;
    }
    case 1: {
      CBoneTree tree;
      tree.m_aViolations = ParseViolations(text);
      for (size_t i = 0; i < tree.m_aSections.size(); ++i) tree.IsViolating(static_cast<int>(i));
      break;
    }
    case 2: {
      size_t cut = text.find('\0');
      std::string nodes = text.substr(0, cut);
      std::string members = cut == std::string::npos ? std::string() : text.substr(cut + 1);
      auto net = ParseGeneratedNetwork(nodes, &members);
      if (!net) break;
      net->CompactNetwork();
      std::string out;
      net->WriteText(out);
      break;
    }
    case 3: {
      TreeInput input;
      ResultReportText(&input, true, &text);
      break;
    }
    case 4: {
      TreeInput input;
      input.OptFileText(&text, (size & 1) != 0);
      break;
    }
  }
  return 0;
}
