// Opening and saving .dvl files in the safe forms: an open replaces the design only when the whole file
// was read; a save replaces the file only when the whole archive was written.
#pragma once

#include <string>

#include "document/dorvel_doc.h"

namespace vornak {

inline const char* kMsgBadFormat = "Unexpected file format.";
inline const char* kMsgOpenFailed = "Failed to open document.";
inline const char* kMsgSaveFailed = "Failed to save document.";

// 0 on success; otherwise the message to show (the design and its view are untouched). scratch is a
// view state that is not attached to anything: the file's view record is read there first.
const char* OpenDocumentFile(CDorvelDoc& doc, const std::string& path, DocumentView& scratch);

// The same for archive bytes already in memory (the path is recorded as the document's).
const char* OpenDocumentBytes(CDorvelDoc& doc, const std::string& bytes, const std::string& path,
                              DocumentView& scratch);

// 0 on success; otherwise the message to show (the file on disk is untouched), with reason (when
// given) naming the file and why. A symbolic link is written through to its target; the file's mode,
// owner and hard links are kept; a file the user may not write is refused.
const char* SaveDocumentFile(CDorvelDoc& doc, const std::string& path, std::string* reason = nullptr);

}  // namespace vornak
