// The upper half of a flattened ellipsoid: a shell roof on the ground plane.
intersection() {
  scale([10, 6, 3]) sphere(r = 1, $fn = 12);
  translate([-20, -20, 0]) cube(40);
}
