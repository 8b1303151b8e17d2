// Safe open and save of .dvl files.
#include "document/document_file.h"

#include "common/text_file.h"

namespace vornak {

const char* OpenDocumentFile(CDorvelDoc& doc, const std::string& path, DocumentView& scratch) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return kMsgOpenFailed;
  return OpenDocumentBytes(doc, bytes, path, scratch);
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
