// The camera layer's version, as built into the library (the project
// version, from the top CMakeLists.txt), for front ends that report it.
#pragma once

namespace camera {

const char *cameraLayerVersion();

}  // namespace camera
