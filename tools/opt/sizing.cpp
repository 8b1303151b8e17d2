// The sizing loop. Only sections change between steps, so one prepared solver serves every analysis.
#include "sizing.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/number_format.h"

namespace vornak::opt {

double EndRatio(const std::array<double, 12>& f, int end, const SectionProps& s, double allowable) {
  const double n = std::fabs(f[end * 6 + 0]);
  const double my = std::fabs(f[end * 6 + 4]);
  const double mz = std::fabs(f[end * 6 + 5]);
  return (n / s.area + my / s.wy + mz / s.wz) / allowable;
}

namespace {

std::string StepLine(int scalings, double scale, int step, const SizingResult& r, int grown,
                     bool withCoverage) {
  std::string s;
  if (scalings > 0) s += "scale " + FormatFixed(scale, 3) + " ";
  s += "step " + FormatInt(step, 3) + ": largest ratio " + FormatFixed(r.worstRatio, 4) + " at member " +
       FormatInt(r.worstMember + 1) + ", " + FormatInt(r.violations) + " above 1";
  if (grown > 0) s += ", " + FormatInt(grown) + " sized up";
  if (withCoverage) s += ", coverage " + FormatFixed(r.coverage, 4);
  return s;
}

}  // namespace

SizingResult RunSizing(const SizingSetup& in, const Progress& progress) {
  SizingResult res;
  FrameSolver solver;
  if (!solver.Prepare(in.geometry, in.youngs, in.poisson, res.problem)) {
    res.stop = StopReason::kFailed;
    return res;
  }
  const int m = static_cast<int>(in.geometry.members.size());
  const int n = static_cast<int>(in.geometry.positions.size());
  res.lengths.resize(m);
  for (int j = 0; j < m; ++j) {
    res.lengths[j] = solver.frames()[j].length;
    if (solver.frames()[j].fallback) ++res.fallbackAxes;
  }
  double totalLength = std::accumulate(res.lengths.begin(), res.lengths.end(), 0.0);
  const bool coverageLimited = in.dmax > 0.0 && in.coverageArea > 0.0;
  auto coverageOf = [&](double sumWidthLength) {
    return in.coverageArea > 0.0 ? sumWidthLength / in.coverageArea : 0.0;
  };

  double scale = 1.0;
  std::vector<SectionProps> sections(m);
  std::vector<double> forces(static_cast<size_t>(n) * 3);
  std::vector<int> level(m);
  std::vector<double> ratio(m);
  std::vector<int> candidates;
  for (int round = 0;; ++round) {
    const double t = in.thickness * scale;
    std::array<double, 3> w{in.widths[0] * scale, in.widths[1] * scale, in.widths[2] * scale};
    SectionProps sec[3];
    for (int i = 0; i < 3; ++i) sec[i] = PlateSection(w[i], t, in.plates, in.plateDistance);
    std::fill(level.begin(), level.end(), 0);
    double widthLength = w[0] * totalLength;
    int steps = 0;
    StopReason stop = StopReason::kAllWithin;
    for (;;) {
      std::copy(in.loads.begin(), in.loads.end(), forces.begin());
      double selfWeight = 0.0;
      for (int j = 0; j < m; ++j) {
        sections[j] = sec[level[j]];
        double g = in.unitWeight * sections[j].area * res.lengths[j];
        selfWeight += g;
        forces[3 * in.geometry.members[j][0] + 2] -= g / 2.0;
        forces[3 * in.geometry.members[j][1] + 2] -= g / 2.0;
      }
      if (!solver.Analyse(sections, forces, res.problem)) {
        res.stop = StopReason::kFailed;
        return res;
      }
      ++res.analyses;
      const auto& f = solver.endForces();
      res.worstMember = -1;
      res.worstRatio = 0.0;
      res.violations = 0;
      for (int j = 0; j < m; ++j) {
        ratio[j] = std::max(EndRatio(f[j], 0, sections[j], in.allowable),
                            EndRatio(f[j], 1, sections[j], in.allowable));
        if (ratio[j] > res.worstRatio || res.worstMember < 0) {
          res.worstRatio = ratio[j];
          res.worstMember = j;
        }
        if (ratio[j] > 1.0) ++res.violations;
      }
      res.coverage = coverageOf(widthLength);
      res.selfWeight = selfWeight;

      int grown = 0;
      if (in.nmax == 0) {
        stop = StopReason::kAnalysisOnly;
      } else if (res.violations == 0) {
        stop = StopReason::kAllWithin;
      } else if (steps >= in.nmax) {
        stop = StopReason::kStepLimit;
      } else {
        candidates.clear();
        for (int j = 0; j < m; ++j) {
          if (ratio[j] > 1.0 && level[j] < 2) candidates.push_back(j);
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&](int a, int b) { return ratio[a] > ratio[b]; });
        if (candidates.empty()) {
          stop = StopReason::kCannotGrow;
        } else {
          size_t take = std::min(candidates.size(), static_cast<size_t>(in.multiup));
          double next = widthLength;
          for (size_t i = 0; i < take; ++i) {
            int j = candidates[i];
            next += (w[level[j] + 1] - w[level[j]]) * res.lengths[j];
          }
          if (coverageLimited && coverageOf(next) > in.dmax) {
            stop = StopReason::kCoverage;
          } else {
            for (size_t i = 0; i < take; ++i) ++level[candidates[i]];
            widthLength = next;
            grown = static_cast<int>(take);
          }
        }
      }
      if (progress) progress(StepLine(round, scale, steps, res, grown, in.coverageArea > 0.0));
      if (grown == 0) break;
      ++steps;
      ++res.totalSteps;
    }

    res.stop = stop;
    res.steps = steps;
    res.scalings = round;
    res.scale = scale;
    res.thickness = t;
    res.widths = w;
    res.levels.resize(m);
    for (int j = 0; j < m; ++j) res.levels[j] = level[j] + 1;
    res.ratios = ratio;
    res.displacements = solver.displacements();
    res.endForces = solver.endForces();
    res.residual = solver.relativeResidual();
    res.weight = 0.0;
    for (int j = 0; j < m; ++j) res.weight += in.unitWeight * sec[level[j]].area * res.lengths[j];

    const bool violated = res.violations > 0 && stop != StopReason::kAnalysisOnly;
    if (!in.autoScale || !violated || round == kMaxScalings) break;
    const double nextScale = scale * kScaleFactor;
    if (coverageLimited && coverageOf(in.widths[0] * nextScale * totalLength) > in.dmax) {
      res.scalingBlocked = true;
      break;
    }
    scale = nextScale;
    if (progress) {
      progress("violations remain: thickness and widths scaled by " + FormatFixed(kScaleFactor, 2) +
               " (now " + FormatFixed(scale, 4) + " times the input), sizing again from width 1");
    }
  }
  return res;
}

}  // namespace vornak::opt
