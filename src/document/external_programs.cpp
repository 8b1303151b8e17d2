// Running the external programs: the form generator and the optimiser, through their exchange files.
#include <filesystem>

#include "common/number_format.h"
#include "common/text_file.h"
#include "common/tokens.h"
#include "document/dorvel_doc.h"
#include "optimise/exchange_files.h"
#include "optimise/optimiser_dialogs.h"

namespace vornak {

namespace {

// The messages for a child that could not be started, and for a working directory it cannot enter.
const char* StartFailureMessage(ChildResult::Start start) {
  switch (start) {
    case ChildResult::Start::Started:
      return nullptr;
    case ChildResult::Start::NotFound:
      return "Error spawn :ファイル名またはパス名が見つからない。";
    case ChildResult::Start::ArgumentsTooLong:
      return "Error spawn :引数リストが 1024 バイトを超えている。";
    case ChildResult::Start::NotExecutable:
      return "Error spawn "
             ":指定されたファイルが実行可能ファイルでないか、実行可能ファイルの形式が不正である。";
    case ChildResult::Start::NoMemory:
      return "Error spawn :メモリ不足のため子プロセスを実行できない。";
    case ChildResult::Start::InvalidMode:
    case ChildResult::Start::Other:
      return "Error spawn :mode が無効。";
    case ChildResult::Start::NoWorkingDirectory:
      return "Error _chdir : カレントディレクトリを移動できませんでした.";
  }
  return nullptr;
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

std::string CannotWrite(const std::string& path) { return "Cannot write the file " + path + "."; }

}  // namespace

// Runs a program of the application directory there, the way both commands start theirs.
static void RunAppProgram(CDorvelDoc& doc, const char* program) {
  ChildRun run;
  run.program = doc.AppFile(program);
  run.argv = {"     "};
  run.workingDirectory = doc.App().m_strAppDir;
  ChildResult r = doc.Host().RunChild(run);
  if (const char* message = StartFailureMessage(r.start)) doc.Host().MessageBox(message);
}

int CDorvelDoc::WriteSurfaceFile() const {
  if (!m_pSurface) return -1;
  std::string text;
  for (int q = 0; q < 4; ++q) {
    auto patch = m_pSurface->GetPatch(q);
    if (!patch) continue;
    double ox = (q % 2) * 0.5, oy = (q / 2) * 0.5;
    for (int i = 0; i < patch->nu * patch->nv; ++i) {
      const Point3D& p = patch->points[static_cast<size_t>(i)];
      text += FormatFixed(2 * (p.x - ox)) + " " + FormatFixed(2 * (p.y - oy)) + " " + FormatFixed(p.z) + "\n";
      if ((i + 1) % patch->nu == 0) text += "\n";
    }
  }
  return WriteTextFile(AppFile("surf.txt"), text) == 0 ? 0 : 1;
}

int CDorvelDoc::ReadGeneratedNetwork() {
  std::string nodeText, memberText;
  // A run that wrote no node.txt keeps the network the user had.
  if (ReadTextFile(AppFile("node.txt"), nodeText) != 0) return 1;
  bool haveMembers = ReadTextFile(AppFile("member.txt"), memberText) == 0;
  ReplaceNetwork(ParseGeneratedNetwork(nodeText, haveMembers ? &memberText : nullptr));
  return haveMembers ? 0 : 1;
}

void CDorvelDoc::OnGenerate() {
  if (!m_pTreeInput || (!m_pSurface && m_pTreeInput->ist == 1)) {
    m_host.MessageBox("error : make bone cause by tree.txt creation.");
    return;
  }
  if (!EditFormParameters()) return;
  std::string treePath = AppFile("tree.txt");
  if (m_pTreeInput->WriteTreeFile(treePath) != 0) {
    m_host.MessageBox(CannotWrite(treePath));
    return;
  }
  if (m_pSurface) {
    if (WriteSurfaceFile() != 0) {
      m_host.MessageBox("error : make bone cause by surf.txt creation.");
      return;
    }
  } else {
    // A surf.txt of another design must not shape this one.
    RemoveFile(AppFile("surf.txt"));
  }
  // Old results must never pass for the result of a run that failed.
  RemoveFile(AppFile("node.txt"));
  RemoveFile(AppFile("member.txt"));
  RunAppProgram(*this, "tree.exe");
  if (ReadGeneratedNetwork() != 0 && !std::filesystem::exists(AppFile("node.txt"))) {
    m_host.MessageBox("The form generator wrote no network (" + AppFile("node.txt") +
                      " is missing); the member network is unchanged.");
    return;
  }
  SetModifiedFlag();
  UpdateAllViews(9);
}

int CDorvelDoc::WriteLoadFile() const {
  if (!m_pBoneTree) return -1;
  return WriteTextFile(AppFile("load.txt"), LoadFileText(*m_pBoneTree)) == 0 ? 0 : 1;
}

int CDorvelDoc::WriteStructureFile() const {
  if (!m_pBoneTree) return -1;
  std::string text;
  m_pBoneTree->WriteText(text);
  return WriteTextFile(AppFile("out.txt"), text) == 0 ? 0 : 1;
}

int CDorvelDoc::ReadOptimisedMembers() {
  if (!m_pBoneTree) return -1;
  std::string content;
  if (ReadTextFile(AppFile("optmem.txt"), content) != 0) return 1;
  m_pBoneTree->m_aSections = ParseOptimisedMembers(content);
  return 0;
}

int CDorvelDoc::ReadViolations() {
  if (!m_pBoneTree) return -1;
  m_pBoneTree->m_aViolations.clear();
  std::string content;
  if (ReadTextFile(AppFile("violate.txt"), content) != 0) return 1;
  m_pBoneTree->m_aViolations = ParseViolations(content);
  return 0;
}

int CDorvelDoc::ReadResultParameters(std::string& out) const {
  return ReadTextFile(AppFile("para.txt"), out) == 0 ? 0 : 1;
}

void CDorvelDoc::OnOptimize() {
  if (!m_pBoneTree) return;
  if (!m_pTreeInput) {
    m_host.MessageBox("The design has no optimiser parameters.");
    return;
  }
  OptimiserParameterDialog dlg;
  dlg.FillFrom(*m_pTreeInput, m_bAutoOptimize != 0);
  if (!m_host.RunDialog(dlg)) return;
  bool automatic = false;
  dlg.ApplyTo(*m_pTreeInput, automatic);
  m_bAutoOptimize = automatic ? 1 : 0;

  m_pBoneTree->CompactNetwork();
  ClearSelection();  // the renumbering makes old indices name other nodes
  SetModifiedFlag();
  struct Input {
    const char* name;
    std::function<int()> write;
  };
  const Input inputs[] = {
      {"opt.txt", [&] { return m_pTreeInput->WriteOptFile(AppFile("opt.txt"), automatic); }},
      {"dv.txt", [&] { return m_pTreeInput->WriteSectionFile(AppFile("dv.txt"), automatic); }},
      {"load.txt", [&] { return WriteLoadFile(); }},
      {"out.txt", [&] { return WriteStructureFile(); }},
  };
  for (const Input& in : inputs) {
    if (in.write() != 0) {
      m_host.MessageBox(CannotWrite(AppFile(in.name)));
      UpdateAllViews(0);
      return;
    }
  }
  for (const char* old : {"optmem.txt", "violate.txt", "message.txt", "para.txt", "disp.txt", "force.txt",
                          "check.txt", "buckle.txt"})
    RemoveFile(AppFile(old));
  RunAppProgram(*this, "opt.exe");
  if (ReadOptimisedMembers() != 0) {
    // Without a new result the old sections name nodes the compaction has renumbered.
    m_pBoneTree->m_aSections.clear();
    m_pBoneTree->m_aFaces.clear();
  }
  ReadViolations();
  m_pBoneTree->BuildMemberFaces(FaceScale());
  ReadRunResults();
  UpdateAllViews(17);
  std::string message;
  bool haveMessage = ReadTextFile(AppFile("message.txt"), message) == 0;
  ResultTextDialog result(OptimiserMessageText(haveMessage ? &message : nullptr));
  m_host.RunDialog(result);
}

}  // namespace vornak
