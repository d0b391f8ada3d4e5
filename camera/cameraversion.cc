#include "camera/cameraversion.h"

namespace camera {

const char *cameraLayerVersion() { return CAMERA_LAYER_VERSION; }

}  // namespace camera
