// Report and DXF texts, built whole so the document writes or shows them in one piece.
#include "optimise/report_dxf.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/number_format.h"
#include "common/text_append.h"
#include "common/tokens.h"

namespace vornak {

namespace {

// Metres to whole millimetres, truncated; the 1e-9 keeps 1.001 m from reading 1000 mm. Values from
// the file that no int holds are clamped rather than converted undefined.
long long WholeMillimetres(double metres) {
  const double mm = metres * 1000 + 1e-9;
  if (std::isnan(mm)) return 0;
  if (mm >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (mm <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<long long>(mm);
}

}  // namespace

std::string ResultReportText(const TreeInput* input, bool automatic, const std::string* para) {
  std::string s = "Optimizing result:\r\n";
  if (!input) return s + "The result is unknown\r\n";
  const double size = input->modelSize[0];
  s += "\tModel size = " + FormatFixed(size, 0) + " m\r\n";
  s += "Member size :\r\n";
  if (automatic) {
    if (!para) return s + "The file (para.txt) can't find.\r\n";
    std::vector<std::string> tokens;
    const int n = SplitTokens(*para, " ,\t\n\r", tokens);
    if (n > 1) s += "\tThickness = " + FormatFixed(TokenNumber(tokens[1]) * 1000) + " mm\r\n";
    for (int i = 2; i <= n - 2; ++i)
      s += "\tWidth(" + FormatInt(i - 1) + ")  = " + FormatInt(WholeMillimetres(TokenNumber(tokens[i]))) +
           " mm\r\n";
    if (size > 8.0) s += "\tDouble flange\r\n";
    if (n > 2) s += "\tDepth     = " + FormatInt(WholeMillimetres(TokenNumber(tokens[n - 1]))) + " mm\r\n";
    return s;
  }
  s += "\tThickness = " + FormatInt(input->thickness) + " mm\r\n";
  s += "\tWidth(1)  = " + FormatInt(input->width1) + " mm\r\n";
  s += "\tWidth(2)  = " + FormatInt(input->width2) + " mm\r\n";
  s += "\tWidth(3)  = " + FormatInt(input->width3) + " mm\r\n";
  if (input->flangeType == 1) s += "\tDouble flange\r\n";
  s += "\tDepth     = " + FormatInt(input->depth) + " mm\r\n";
  return s;
}

std::string DxfText(const std::vector<std::unique_ptr<CFacet>>& faces, double scale) {
  std::string s = " 0\r\nSECTION\r\n 2\r\nENTITIES\r\n";
  for (const auto& face : faces) {
    s += " 0\r\n3DFACE\r\n 8\r\nOPTOMIZED_LAYER\r\n 62\r\n5\r\n";
    const long long count = std::min<long long>(face->count, static_cast<long long>(face->vertices.size()));
    if (count < 2) continue;
    for (long long k = 0; k <= count - 2; ++k) {
      const Point3D& v = face->vertices[static_cast<size_t>(k)];
      Append(s, " ", FormatInt(10 + k), "\r\n", FormatFixed(v.x * scale), "\r\n");
      Append(s, " ", FormatInt(20 + k), "\r\n", FormatFixed(v.y * scale), "\r\n");
      Append(s, " ", FormatInt(30 + k), "\r\n", FormatFixed(v.z * scale), "\r\n");
    }
  }
  s += " 0\r\nENDSEC\r\n 0\r\nEOF\r\n";
  return s;
}

}  // namespace vornak
