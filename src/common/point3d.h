// The one 3D point/vector type of the model, with the few vector operations the algorithms spell out.
#pragma once

#include <cmath>

namespace vornak {

struct Point3D {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  friend bool operator==(const Point3D&, const Point3D&) = default;
  Point3D operator+(const Point3D& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Point3D operator-(const Point3D& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Point3D operator*(double s) const { return {x * s, y * s, z * s}; }
  Point3D& operator+=(const Point3D& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
};

inline double Dot(const Point3D& a, const Point3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Point3D Cross(const Point3D& a, const Point3D& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double Length(const Point3D& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// Each component is divided by the length; a zero vector stays zero.
inline Point3D Normalise(const Point3D& a) {
  double len = Length(a);
  if (len > 0.0) return {a.x / len, a.y / len, a.z / len};
  return a;
}

// Two-dimensional normalisation in (x, y); z is kept as it is (always 0 where this is used).
inline Point3D Normalise2(const Point3D& a) {
  double len = std::sqrt(a.x * a.x + a.y * a.y);
  if (len > 0.0) return {a.x / len, a.y / len, a.z};
  return a;
}

inline double Distance(const Point3D& a, const Point3D& b) { return Length(a - b); }

}  // namespace vornak
