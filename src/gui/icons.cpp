// Toolbar images drawn pixel by pixel with a few shapes each, in the view's own colours (x red, y green,
// z blue, members grey, loads red), and shape pictures painted by the view from real surfaces.
#include "gui/icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <map>
#include <memory>

#include "document/dorvel_doc.h"
#include "platform/qt/qpainter_canvas.h"
#include "resources/command_ids.h"
#include "view/dorvel_view.h"

namespace vornak {

namespace {

constexpr int kW = 16;
constexpr int kH = 15;

const QColor kInk(32, 32, 32);
const QColor kRed(208, 32, 32);
const QColor kGreen(32, 144, 48);
const QColor kBlue(48, 64, 192);
const QColor kGrey(128, 128, 128);
const QColor kLight(200, 200, 200);
const QColor kMember(96, 96, 96);
const QColor kYellow(240, 208, 96);
const QColor kPaper(255, 255, 255);

// 3 x 5 capitals for the axis names.
void Letter(QPainter& p, char c, int x, int y, const QColor& colour) {
  static const std::map<char, const char*> glyphs = {
      {'X', "101101010101101"}, {'Y', "101101010010010"}, {'Z', "111001010100111"}};
  auto it = glyphs.find(c);
  if (it == glyphs.end()) return;
  p.setPen(colour);
  for (int i = 0; i < 15; ++i)
    if (it->second[i] == '1') p.drawPoint(x + i % 3, y + i / 3);
}

void Plus(QPainter& p, int x, int y) {  // a 5 x 5 plus centred on (x, y)
  p.setPen(QPen(kGreen, 1));
  p.drawLine(x - 2, y, x + 2, y);
  p.drawLine(x, y - 2, x, y + 2);
  p.drawLine(x - 2, y + 1, x + 2, y + 1);
  p.drawLine(x + 1, y - 2, x + 1, y + 2);
}

void Cross(QPainter& p, int x, int y, const QColor& colour = kRed) {  // a 5 x 5 cross centred on (x, y)
  p.setPen(QPen(colour, 1));
  p.drawLine(x - 2, y - 2, x + 2, y + 2);
  p.drawLine(x - 2, y + 2, x + 2, y - 2);
  p.drawLine(x - 1, y - 2, x + 2, y + 1);
  p.drawLine(x - 2, y + 1, x + 1, y - 2);
}

void Node(QPainter& p, int x, int y, const QColor& colour = kInk) {
  p.setPen(colour);
  p.setBrush(colour);
  p.drawRect(x - 1, y - 1, 2, 2);
  p.setBrush(Qt::NoBrush);
}

void Square(QPainter& p, int x, int y, const QColor& colour) {
  p.setPen(colour);
  p.setBrush(Qt::NoBrush);
  p.drawRect(x - 1, y - 1, 2, 2);
}

void Arc(QPainter& p, const QColor& colour, int top = 3) {  // a vault's section
  QPainterPath path;
  path.moveTo(1, 13);
  path.cubicTo(2, top - 2, 13, top - 2, 14, 13);
  p.setPen(QPen(colour, 1));
  p.drawPath(path);
}

void DownArrow(QPainter& p, int x, int top, int tip, const QColor& colour) {
  p.setPen(colour);
  p.drawLine(x, top, x, tip);
  p.drawLine(x - 2, tip - 2, x, tip);
  p.drawLine(x + 2, tip - 2, x, tip);
  p.drawLine(x - 1, tip - 2, x + 1, tip - 2);
}

void Grid(QPainter& p, const QPointF& o, const QPointF& a, const QPointF& b, const QColor& colour) {
  p.setPen(colour);
  for (int i = 0; i <= 3; ++i) {
    double t = i / 3.0;
    p.drawLine(o + a * t, o + a * t + b);
    p.drawLine(o + b * t, o + b * t + a);
  }
}

void Magnifier(QPainter& p) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(QColor(220, 235, 255));
  p.drawEllipse(1, 1, 9, 9);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kInk, 2));
  p.drawLine(10, 10, 14, 14);
}

void Sheet(QPainter& p) {
  p.setPen(kInk);
  p.setBrush(kPaper);
  p.drawPolygon(QPolygon({QPoint(2, 0), QPoint(10, 0), QPoint(13, 3), QPoint(13, 14), QPoint(2, 14)}));
  p.drawLine(10, 0, 10, 3);
  p.drawLine(10, 3, 13, 3);
  p.setBrush(Qt::NoBrush);
}

void Network(QPainter& p, const QColor& colour) {
  const QPoint n[6] = {{2, 12}, {7, 5}, {13, 12}, {3, 4}, {12, 4}, {8, 12}};
  p.setPen(colour);
  const int links[9][2] = {{0, 1}, {1, 2}, {0, 5}, {5, 2}, {1, 5}, {3, 1}, {1, 4}, {3, 0}, {4, 2}};
  for (const auto& l : links) p.drawLine(n[l[0]], n[l[1]]);
  for (const QPoint& q : n) Node(p, q.x(), q.y(), kInk);
}

void Triangle(QPainter& p) {
  p.setPen(kBlue);
  p.setBrush(QBrush(QColor(128, 128, 255), Qt::DiagCrossPattern));
  p.drawPolygon(QPolygon({QPoint(1, 13), QPoint(6, 2), QPoint(11, 13)}));
  p.setBrush(Qt::NoBrush);
  Node(p, 1, 13);
  Node(p, 6, 2);
  Node(p, 11, 13);
}

void Axes(QPainter& p, char right, const QColor& rightColour, char up, const QColor& upColour) {
  p.setPen(rightColour);
  p.drawLine(2, 12, 13, 12);
  p.drawLine(11, 10, 13, 12);
  p.drawLine(11, 14, 13, 12);
  p.setPen(upColour);
  p.drawLine(2, 12, 2, 1);
  p.drawLine(0, 3, 2, 1);
  p.drawLine(4, 3, 2, 1);
  Letter(p, right, 11, 4, rightColour);
  Letter(p, up, 6, 1, upColour);
}

using Painter = std::function<void(QPainter&)>;

const std::map<int, Painter>& Painters() {
  static const std::map<int, Painter> painters = {
      {ID_FILE_OPEN,
       [](QPainter& p) {
         p.setPen(kInk);
         p.setBrush(kYellow);
         p.drawPolygon(QPolygon(
             {QPoint(0, 3), QPoint(5, 3), QPoint(6, 4), QPoint(12, 4), QPoint(12, 13), QPoint(0, 13)}));
         p.setBrush(QColor(250, 232, 150));
         p.drawPolygon(QPolygon({QPoint(0, 13), QPoint(3, 7), QPoint(15, 7), QPoint(12, 13)}));
       }},
      {ID_FILE_NEW,
       [](QPainter& p) {
         Sheet(p);
         p.setPen(kLight);
         for (int y = 6; y <= 12; y += 2) p.drawLine(4, y, 11, y);
       }},
      {ID_FILE_SAVE,
       [](QPainter& p) {
         p.setPen(kInk);
         p.setBrush(kBlue);
         p.drawRect(1, 0, 13, 14);
         p.setBrush(kPaper);
         p.drawRect(3, 0, 9, 6);
         p.setBrush(kLight);
         p.drawRect(4, 9, 7, 5);
         p.setPen(kInk);
         p.drawLine(9, 10, 9, 13);
       }},
      {ID_SHAPE_EDIT_POINT,
       [](QPainter& p) {
         Arc(p, kGreen, 9);
         p.setPen(QPen(QColor(64, 64, 192), 1, Qt::DotLine));
         p.drawLine(1, 13, 7, 2);
         p.drawLine(7, 2, 14, 13);
         Square(p, 7, 2, QColor(255, 0, 0));
         p.setPen(kInk);
         p.drawLine(9, 2, 13, 2);
         p.drawLine(12, 1, 13, 2);
         p.drawLine(12, 3, 13, 2);
       }},
      {ID_SHAPE_EDIT_AREA,
       [](QPainter& p) {
         for (int x : {2, 7, 12})
           for (int y : {3, 8, 13}) Square(p, x, y, QColor(64, 64, 192));
         p.setPen(QPen(kInk, 1, Qt::DashLine));
         p.drawRect(5, 6, 9, 8);
         Square(p, 7, 8, QColor(255, 0, 0));
         Square(p, 12, 8, QColor(255, 0, 0));
         Square(p, 7, 13, QColor(255, 0, 0));
         Square(p, 12, 13, QColor(255, 0, 0));
       }},
      {ID_GENERATE2,
       [](QPainter& p) {
         // Branches growing from both edges towards the middle line.
         p.setPen(QPen(kLight, 1, Qt::DotLine));
         p.drawLine(0, 7, 15, 7);
         p.setPen(kMember);
         for (int x : {3, 12}) {
           p.drawLine(x, 14, x, 10);
           p.drawLine(x, 10, x - 2, 7);
           p.drawLine(x, 10, x + 2, 7);
           p.drawLine(x, 0, x, 4);
           p.drawLine(x, 4, x - 2, 7);
           p.drawLine(x, 4, x + 2, 7);
         }
         for (QPoint n : {QPoint(3, 10), QPoint(12, 10), QPoint(3, 4), QPoint(12, 4)}) Node(p, n.x(), n.y());
         Node(p, 1, 7, kGreen);
         Node(p, 5, 7, kGreen);
         Node(p, 10, 7, kGreen);
         Node(p, 14, 7, kGreen);
       }},
      {ID_ADD_MEMBER,
       [](QPainter& p) {
         p.setPen(QPen(kMember, 2));
         p.drawLine(2, 12, 10, 4);
         Node(p, 2, 12);
         Node(p, 10, 4);
         Plus(p, 12, 11);
       }},
      {ID_REMOVE_MEMBER,
       [](QPainter& p) {
         p.setPen(QPen(kMember, 2));
         p.drawLine(2, 12, 10, 4);
         Node(p, 2, 12);
         Node(p, 10, 4);
         Cross(p, 12, 11);
       }},
      {ID_ADD_NODE,
       [](QPainter& p) {
         Arc(p, kGreen, 5);
         Node(p, 7, 4);
         Plus(p, 12, 10);
       }},
      {ID_ADD_FREE_NODE,
       [](QPainter& p) {
         Grid(p, QPointF(0, 13), QPointF(11, 0), QPointF(4, -7), kGrey);
         Node(p, 7, 9);
         Plus(p, 12, 3);
       }},
      {ID_REMOVE_NODE,
       [](QPainter& p) {
         p.setPen(kMember);
         p.drawLine(1, 13, 6, 6);
         p.drawLine(6, 6, 10, 13);
         Node(p, 6, 6);
         Cross(p, 12, 4);
       }},
      {ID_ADD_TRIANGLE,
       [](QPainter& p) {
         Triangle(p);
         Plus(p, 13, 4);
       }},
      {ID_REMOVE_TRIANGLE,
       [](QPainter& p) {
         Triangle(p);
         Cross(p, 13, 4);
       }},
      {ID_LOAD_EDIT_MODE,
       [](QPainter& p) {
         p.setPen(kMember);
         p.drawLine(1, 13, 7, 9);
         p.drawLine(7, 9, 14, 13);
         Node(p, 1, 13);
         Node(p, 14, 13);
         p.setPen(QColor(255, 64, 64));
         p.drawRect(5, 7, 4, 4);
         DownArrow(p, 7, 0, 6, kRed);
       }},
      {ID_ADD_VERTICAL_LOAD,
       [](QPainter& p) {
         DownArrow(p, 5, 0, 10, kRed);
         Node(p, 5, 12);
         Plus(p, 12, 4);
       }},
      {ID_REMOVE_LOAD,
       [](QPainter& p) {
         DownArrow(p, 5, 0, 10, kRed);
         Node(p, 5, 12);
         Cross(p, 12, 4, kInk);
       }},
      {ID_OPTIMIZE,
       [](QPainter& p) {
         // An I section: the member the optimiser sizes.
         p.setPen(kInk);
         p.setBrush(QColor(96, 128, 224));
         p.drawPolygon(QPolygon({QPoint(2, 1), QPoint(13, 1), QPoint(13, 3), QPoint(9, 3), QPoint(9, 11),
                                 QPoint(13, 11), QPoint(13, 13), QPoint(2, 13), QPoint(2, 11), QPoint(6, 11),
                                 QPoint(6, 3), QPoint(2, 3)}));
         p.setBrush(Qt::NoBrush);
       }},
      {ID_CONFIRM_RESULT,
       [](QPainter& p) {
         Sheet(p);
         p.setPen(kGrey);
         for (int y = 5; y <= 11; y += 2) p.drawLine(4, y, 8, y);
         p.setPen(QPen(kGreen, 2));
         p.drawLine(7, 10, 9, 12);
         p.drawLine(9, 12, 14, 6);
       }},
      {ID_GRID_XY,
       [](QPainter& p) {
         Grid(p, QPointF(0, 13), QPointF(11, 0), QPointF(4, -8), kGrey);
         Letter(p, 'X', 6, 0, kRed);
         Letter(p, 'Y', 10, 0, kGreen);
       }},
      {ID_GRID_XZ,
       [](QPainter& p) {
         Grid(p, QPointF(1, 14), QPointF(9, 0), QPointF(0, -9), kGrey);
         Letter(p, 'X', 12, 2, kRed);
         Letter(p, 'Z', 12, 8, kBlue);
       }},
      {ID_GRID_YZ,
       [](QPainter& p) {
         Grid(p, QPointF(1, 14), QPointF(7, -4), QPointF(0, -9), kGrey);
         Letter(p, 'Y', 12, 2, kGreen);
         Letter(p, 'Z', 12, 8, kBlue);
       }},
      {ID_WORKPLANE_SETTINGS,
       [](QPainter& p) {
         Grid(p, QPointF(0, 13), QPointF(11, 0), QPointF(4, -8), kGrey);
         p.setPen(kRed);
         p.drawLine(7, 7, 9, 9);
         p.drawLine(7, 9, 9, 7);
         p.setPen(kInk);
         for (int x : {10, 12, 14}) p.drawPoint(x, 1);
       }},
      {ID_ZOOM,
       [](QPainter& p) {
         Magnifier(p);
         p.setPen(QPen(kInk, 1, Qt::DotLine));
         p.drawRect(3, 3, 5, 5);
       }},
      {ID_ZOOM_EXTENTS,
       [](QPainter& p) {
         p.setPen(kInk);
         for (QPoint c : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 14), QPoint(15, 14)}) {
           int dx = c.x() == 0 ? 3 : -3, dy = c.y() == 0 ? 3 : -3;
           p.drawLine(c, c + QPoint(dx, 0));
           p.drawLine(c, c + QPoint(0, dy));
         }
         Arc(p, kGreen, 7);
       }},
      {ID_VIEW_ROTATE,
       [](QPainter& p) {
         p.setPen(QPen(kBlue, 2));
         p.drawArc(2, 2, 11, 11, 90 * 16, 270 * 16);
         p.setPen(kBlue);
         p.setBrush(kBlue);
         p.drawPolygon(QPolygon({QPoint(7, 0), QPoint(11, 2), QPoint(7, 5)}));
         p.setBrush(Qt::NoBrush);
       }},
      {ID_VIEW_PLAN_XY, [](QPainter& p) { Axes(p, 'X', kRed, 'Y', kGreen); }},
      {ID_VIEW_ELEV_XZ, [](QPainter& p) { Axes(p, 'X', kRed, 'Z', kBlue); }},
      {ID_VIEW_ELEV_YZ, [](QPainter& p) { Axes(p, 'Y', kGreen, 'Z', kBlue); }},
      {ID_SHOW_CONTROL_MESH,
       [](QPainter& p) {
         p.setPen(QPen(QColor(64, 64, 192), 1, Qt::DotLine));
         for (int i : {2, 7, 12}) {
           p.drawLine(i, 2, i, 12);
           p.drawLine(2, i, 12, i);
         }
         for (int x : {2, 7, 12})
           for (int y : {2, 7, 12}) Square(p, x, y, QColor(64, 64, 192));
       }},
      {ID_SHADE_SURFACE,
       [](QPainter& p) {
         const QColor bands[4] = {QColor(80, 80, 160), QColor(120, 120, 200), QColor(170, 170, 235),
                                  QColor(215, 215, 250)};
         for (int i = 0; i < 4; ++i) {
           QPainterPath path;
           path.moveTo(1 + i * 2, 13);
           path.cubicTo(2 + i * 2, 1 + i * 2, 13 - i * 2, 1 + i * 2, 14 - i * 2, 13);
           path.closeSubpath();
           p.setPen(Qt::NoPen);
           p.setBrush(bands[i]);
           p.drawPath(path);
         }
         p.setBrush(Qt::NoBrush);
         p.setPen(kInk);
         p.drawLine(0, 13, 15, 13);
       }},
      {ID_SHOW_BONE, [](QPainter& p) { Network(p, kMember); }},
      {ID_SELECT_OPENED_SURFACE,
       [](QPainter& p) {
         p.setPen(kBlue);
         p.setBrush(QBrush(QColor(255, 128, 255), Qt::DiagCrossPattern));
         p.drawPolygon(QPolygon({QPoint(1, 13), QPoint(7, 2), QPoint(14, 13)}));
         p.setBrush(QBrush(QColor(128, 128, 255), Qt::DiagCrossPattern));
         p.drawPolygon(QPolygon({QPoint(7, 2), QPoint(14, 2), QPoint(14, 13)}));
         p.setBrush(Qt::NoBrush);
       }},
      {ID_ADD_HOLE,
       [](QPainter& p) {  // a surface with a round hole being drawn out from its centre
         p.setPen(kGreen);
         p.setBrush(QColor(176, 224, 176));
         p.drawPolygon(QPolygon({QPoint(0, 4), QPoint(11, 1), QPoint(15, 10), QPoint(3, 14)}));
         p.setPen(kInk);
         p.setBrush(kPaper);
         p.drawEllipse(4, 4, 7, 6);
         p.setPen(kRed);
         p.drawLine(7, 7, 11, 7);
         p.drawPoint(7, 7);
         p.setBrush(Qt::NoBrush);
       }},
      {ID_EDIT_HOLES,
       [](QPainter& p) {  // the list of holes: rows beside a hole
         Sheet(p);
         p.setPen(kInk);
         p.setBrush(kPaper);
         p.drawEllipse(4, 4, 5, 5);
         p.setPen(kLight);
         for (int y = 10; y <= 12; y += 2) p.drawLine(4, y, 11, y);
         p.setPen(kBlue);
         p.drawLine(10, 5, 11, 5);
         p.drawLine(10, 7, 11, 7);
         p.setBrush(Qt::NoBrush);
       }},
      {ID_SHOW_LOAD,
       [](QPainter& p) {
         p.setPen(kMember);
         p.drawLine(0, 13, 15, 13);
         for (int x : {3, 8, 13}) DownArrow(p, x, 1, 11, kRed);
       }},
      {ID_SHOW_OPTIMIZED,
       [](QPainter& p) {
         p.setPen(kInk);
         p.setBrush(QColor(96, 128, 224));
         p.drawPolygon(QPolygon({QPoint(0, 11), QPoint(11, 0), QPoint(14, 3), QPoint(3, 14)}));
         p.setBrush(QColor(224, 112, 112));
         p.drawPolygon(QPolygon({QPoint(9, 9), QPoint(13, 9), QPoint(13, 14), QPoint(9, 14)}));
         p.setBrush(Qt::NoBrush);
       }},
      // The results display, in the colours it draws with.
      {ID_RESULTS_UTILISATION,
       [](QPainter& p) {
         const QColor scale[4] = {QColor(0, 60, 255), QColor(0, 190, 60), QColor(245, 220, 0),
                                  QColor(230, 0, 0)};
         for (int i = 0; i < 4; ++i) p.fillRect(1 + i * 4 - (i == 3), 1, 3 + (i == 3), 13, scale[i]);
       }},
      {ID_RESULTS_DEFORMED,
       [](QPainter& p) {
         p.setPen(kLight);
         p.drawLine(1, 4, 14, 4);
         p.setPen(QPen(kBlue, 2));
         QPainterPath bent;
         bent.moveTo(1, 4);
         bent.quadTo(7.5, 18, 14, 4);
         p.drawPath(bent);
       }},
      {ID_RESULTS_AXIAL,
       [](QPainter& p) {
         p.fillRect(1, 2, 14, 4, QColor(0, 90, 230));
         p.fillRect(1, 9, 14, 2, QColor(220, 40, 20));
       }},
      {ID_RESULTS_BUCKLING,
       [](QPainter& p) {
         p.setPen(kLight);
         p.drawLine(1, 7, 14, 7);
         p.setPen(QPen(kBlue, 2));
         QPainterPath wave;
         wave.moveTo(1, 7);
         wave.cubicTo(4, -1, 6, -1, 8, 7);
         wave.cubicTo(10, 15, 12, 15, 14, 7);
         p.drawPath(wave);
       }},
      {ID_RESULTS_EXAGGERATE_MORE,
       [](QPainter& p) {
         p.fillRect(3, 6, 10, 3, kInk);
         p.fillRect(6, 3, 3, 10, kInk);
       }},
      {ID_RESULTS_EXAGGERATE_LESS, [](QPainter& p) { p.fillRect(3, 6, 10, 3, kInk); }},
      {ID_RESULTS_PANEL,
       [](QPainter& p) {
         p.setPen(kInk);
         p.drawRect(1, 1, 13, 12);
         for (int y : {4, 7, 10}) {
           p.fillRect(3, y, 4, 2,
                      y == 4   ? QColor(230, 0, 0)
                      : y == 7 ? QColor(245, 220, 0)
                               : QColor(0, 190, 60));
           p.fillRect(8, y, 5, 2, kGrey);
         }
       }},
      // Form finding: a funicular arch standing on two supports, with its loads.
      {ID_FORM_FINDING,
       [](QPainter& p) {
         p.setPen(kMember);
         QPolygon arch;
         for (int x = 1; x <= 14; x += 1) arch << QPoint(x, 13 - (x - 1) * (14 - x) * 8 / 42);
         p.drawPolyline(arch);
         p.setPen(kInk);
         p.drawLine(0, 14, 3, 14);
         p.drawLine(12, 14, 15, 14);
         for (int x : {4, 8, 11}) DownArrow(p, x, 0, 4, kRed);
       }},
  };
  return painters;
}

QPixmap Draw(const Painter& paint) {
  QImage image(kW, kH, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    paint(p);
  }
  return QPixmap::fromImage(image);
}

}  // namespace

QIcon CommandIcon(int id) {
  static std::map<int, QIcon> cache;
  auto found = cache.find(id);
  if (found != cache.end()) return found->second;
  auto it = Painters().find(id);
  QIcon icon = it == Painters().end() ? QIcon() : QIcon(Draw(it->second));
  cache[id] = icon;
  return icon;
}

QPixmap ShapePicture(int shape) {
  constexpr int w = 96, h = 72;
  AppSettings app;
  app.m_nShape = shape;
  MemoryProfile profile;
  ScriptedHost host;
  CDorvelDoc doc(app, profile, host);
  CDorvelView view(&doc);
  doc.SetView(&view);
  doc.OnNewDocument();
  view.OnResize(0, w, h);
  view.OnInitialUpdate();
  view.workplaneGrid.clear();
  view.showShadedSurface = 1;
  view.showControlMesh = 0;
  view.ZoomExtents();
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    QPainterCanvas canvas(painter);
    view.PaintWindow(canvas);
  }
  doc.SetView(nullptr);
  return QPixmap::fromImage(image);
}

QPixmap ApplicationPixmap(int size) {
  // A vault with its members on a blue tile, the same picture as the installed icon.
  QImage image(64, 64, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(44, 82, 140));
    p.drawRoundedRect(2, 2, 60, 60, 10, 10);
    QPainterPath roof;
    roof.moveTo(10, 50);
    roof.cubicTo(12, 8, 52, 8, 54, 50);
    roof.closeSubpath();
    p.setBrush(QColor(190, 210, 240));
    p.drawPath(roof);
    p.setPen(QPen(QColor(44, 82, 140), 2));
    p.setBrush(Qt::NoBrush);
    const QPointF a(10, 50), b(54, 50);
    const QPointF top[5] = {{14, 32}, {22, 21}, {32, 18}, {42, 21}, {50, 32}};
    p.drawLine(a, top[0]);
    for (int i = 0; i < 4; ++i) p.drawLine(top[i], top[i + 1]);
    p.drawLine(top[4], b);
    for (int i = 0; i < 5; ++i) p.drawLine(top[i], QPointF(14 + i * 9, 50));
    for (int i = 0; i < 4; ++i) p.drawLine(top[i + 1], QPointF(14 + i * 9, 50));
    p.setPen(QPen(QColor(240, 240, 240), 3));
    p.drawLine(6, 51, 58, 51);
  }
  return QPixmap::fromImage(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(ApplicationPixmap(size));
  return icon;
}

}  // namespace vornak
