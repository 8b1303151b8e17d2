// The shared generator instance; state 1 at program start.
#include "common/random.h"

namespace vornak {

RandomGenerator& SharedRandom() {
  static RandomGenerator generator;
  return generator;
}

}  // namespace vornak
