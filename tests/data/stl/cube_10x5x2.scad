// A box 10 x 5 x 2 standing on z = 0.
cube([10, 5, 2]);
