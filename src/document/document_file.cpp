// Safe open and save of .dvl files.
#include "document/document_file.h"

#include <filesystem>

#include "common/text_file.h"

namespace vornak {

namespace {

// The results beside the design, taken only when they were computed from the network just read; the
// design opens the same either way, and the status bar says why results were left out.
void ReadResultsSidecar(CDorvelDoc& doc, const std::string& path) {
  const std::string sidecar = ResultsSidecarPath(path);
  const std::string name = std::filesystem::path(sidecar).filename().string();
  std::error_code ec;
  if (!std::filesystem::exists(sidecar, ec)) {
    if (doc.m_pBoneTree && !doc.m_pBoneTree->m_aSections.empty())
      doc.SetStatusNote("No results beside the design (" + name + " is missing): run Optimize to see them.");
    return;
  }
  std::string text, why;
  RunResults r;
  if (!ReadWholeFile(sidecar, text)) {
    doc.SetStatusNote("Results not read: " + name + " cannot be read.");
    return;
  }
  if (!ResultsFromJson(text, r, why)) {
    doc.SetStatusNote("Results not read: " + name + " is " + why + ".");
    return;
  }
  doc.m_results = std::move(r);
  if (!doc.ResultsCurrent()) {
    doc.m_results = RunResults();
    doc.SetStatusNote("Results not read: " + name + " belongs to another state of the design (" +
                      kResultsOutOfDate + ").");
    return;
  }
  doc.UpdateAllViews(kHintResults);
}

// Current results go beside the design; any other file there would describe another state of it.
int WriteResultsSidecar(const CDorvelDoc& doc, const std::string& path) {
  const std::string sidecar = ResultsSidecarPath(path);
  if (!doc.ResultsCurrent()) {
    std::error_code ec;
    std::filesystem::remove(sidecar, ec);
    return 0;
  }
  return WriteFileAtomically(sidecar, ResultsToJson(doc.m_results));
}

}  // namespace

const char* OpenDocumentFile(CDorvelDoc& doc, const std::string& path, DocumentView& scratch) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return kMsgOpenFailed;
  const bool empty = bytes.empty();
  const char* error = OpenDocumentBytes(doc, bytes, path, scratch);
  if (!error && !empty) {
    ReadResultsSidecar(doc, path);
    // The view drew the design before its results were there.
    doc.UpdateAllViews(0);
  }
  return error;
}

const char* OpenDocumentBytes(CDorvelDoc& doc, const std::string& bytes, const std::string& path,
                              DocumentView& scratch) {
  if (bytes.empty()) {
    // A file of length zero is not read at all: the open succeeds and the document keeps its content.
    doc.SetPathName(path);
    doc.SetModifiedFlag(false);
    return nullptr;
  }
  CDorvelDoc fresh(doc.App(), doc.GetProfile(), doc.Host());
  fresh.m_iScaleMember = doc.m_iScaleMember;
  fresh.m_nMemberScale = doc.m_nMemberScale;
  int hint = 0;
  size_t begin = 0, end = 0;
  try {
    ArchiveReader ar(bytes);
    hint = fresh.ReadArchive(ar, &scratch, &begin, &end);
  } catch (const ArchiveError&) {
    return kMsgBadFormat;
  } catch (const std::bad_alloc&) {
    return kMsgOpenFailed;
  }
  doc.TakeReadContent(fresh);
  doc.m_results = RunResults();
  if (end > begin && doc.View()) {
    // The record read once already; reading the same bytes into the real view cannot fail.
    ArchiveReader record(std::string_view(bytes).substr(begin, end - begin));
    doc.View()->ReadViewRecord(record);
  }
  doc.ClearSelection();
  doc.SetPathName(path);
  doc.SetModifiedFlag(false);
  doc.UpdateAllViews(hint);
  return nullptr;
}

const char* SaveDocumentFile(CDorvelDoc& doc, const std::string& path, std::string* reason) {
  if (!doc.View()) return kMsgSaveFailed;
  // The results first: should the design's write fail after them, their fingerprint no longer matches
  // the design on disk and the next open leaves them out.
  if (WriteResultsSidecar(doc, path) != 0) return kMsgSaveFailed;
  AtomicFileWriter file;
  if (!file.Open(path, ReplaceMode::kUserFile)) {
    if (reason) *reason = file.Error();
    return kMsgSaveFailed;
  }
  ArchiveWriter ar([&file](const char* data, size_t n) { return file.Write(data, n); });
  const bool written = doc.WriteArchive(ar) && ar.Flush();
  if (!written) file.Discard();
  if (!written || file.Commit() != 0) {
    if (reason) *reason = file.Error();
    return kMsgSaveFailed;
  }
  doc.SetPathName(path);
  doc.SetModifiedFlag(false);
  return nullptr;
}

}  // namespace vornak
