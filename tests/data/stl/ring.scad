// A torus: a closed model of genus one, lifted off the ground (no node is restrained).
translate([0, 0, 2]) rotate_extrude($fn = 10) translate([3, 0]) circle(r = 1, $fn = 6);
