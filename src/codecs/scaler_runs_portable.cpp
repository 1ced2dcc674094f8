// Where no faster kernel is built, the scaler runs the portable one.
#include "codecs/scaler_kernels.h"

namespace jotfeed {

const ScalerKernel& kScalerKernel = kPortableKernel;

}  // namespace jotfeed
