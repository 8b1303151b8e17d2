// The program's own pictures, SVG files in its resources: the 16 x 15 toolbar images, the shape pictures
// of the Initial Shape dialog and the application icon.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace vornak {

// The toolbar image of a command; a null icon for commands without one.
QIcon CommandIcon(int id);
// The 96 x 72 picture of an initial shape from its file (InitialShapeInfo::picture); a null pixmap for
// none.
QPixmap ShapePicture(const char* picture);
QIcon ApplicationIcon();
QPixmap ApplicationPixmap(int size);

}  // namespace vornak
