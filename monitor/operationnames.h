// The camera operations by the names a technician knows them by: the
// monitor's 操作 column shows these ("系统固件升级", "心跳"), with the camera
// layer's own name ("firewareUpdate") in its tooltip.
#pragma once

#include <QString>
#include <string>

// The Chinese name of an operation the camera layer names code; code itself
// when it has none (an operation added since), "-" for none.
QString operationTitle(const std::string &code);
