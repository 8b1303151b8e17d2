// The manual in a window of the program's own, for desktops without a browser for local files.
#pragma once

#include <string>

class QWidget;

namespace vornak {

// Shows the HTML file in the "Vornak-2w Help" window (one per program, raised when it is open
// already); false when the file cannot be read.
bool ShowHelpViewer(const std::string& path, QWidget* parent);

}  // namespace vornak
