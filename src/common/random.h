// The program's one random generator; the order of its draws is part of the generators' results.
#pragma once

#include <cstdint>

namespace vornak {

class RandomGenerator {
 public:
  void Seed(uint32_t seed) { state_ = seed; }
  // An integer 0..32767.
  int Draw() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 32767u);
  }
  uint32_t state() const { return state_; }

 private:
  uint32_t state_ = 1;
};

// The shared instance every part of the program draws from.
RandomGenerator& SharedRandom();

}  // namespace vornak
