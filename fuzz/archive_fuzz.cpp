// Any bytes opened as a .dvl document: no crash, no leak, and a refused file leaves the design as it was.
#include <cstdlib>
#include <string>

#include "app/session.h"
#include "document/document_file.h"

using namespace vornak;

namespace {
std::string Snapshot(CDorvelDoc& doc) {
  ArchiveWriter w;
  doc.WriteArchive(w);
  return w.bytes();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryProfile profile;
  static ScriptedHost host;
  Session s(profile, host, "/tmp/");
  s.NewDocument(1);
  std::string before = Snapshot(s.Doc());
  CDorvelView scratch(nullptr);
  const char* error =
      OpenDocumentBytes(s.Doc(), std::string(reinterpret_cast<const char*>(data), size), "f.dvl", scratch);
  if (error) {
    if (Snapshot(s.Doc()) != before) std::abort();  // a refused open changed the design
  } else {
    // What was read must write out and read back the same.
    std::string once = Snapshot(s.Doc());
    Session t(profile, host, "/tmp/");
    CDorvelView scratch2(nullptr);
    if (OpenDocumentBytes(t.Doc(), once, "g.dvl", scratch2) != nullptr) {
      if (!once.empty()) std::abort();
    } else if (Snapshot(t.Doc()) != once) {
      std::abort();  // the rewritten file reads back as another design
    }
  }
  return 0;
}
