// The program's own pictures: the 16 x 15 toolbar images (SVG files in the program's resources), the
// shape pictures of the Initial Shape dialog and the application icon.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace vornak {

// The toolbar image of a command; a null icon for commands without one.
QIcon CommandIcon(int id);
// The picture of an initial shape (an InitialShapeKind with a surface), drawn from the surface itself.
QPixmap ShapePicture(int shape);
QIcon ApplicationIcon();
QPixmap ApplicationPixmap(int size);

}  // namespace vornak
