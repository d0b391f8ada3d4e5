// A transfer's progress as the windows show it in their progress bars: what
// moves, the bytes so far of the whole, and this run's speed and time left
// (camera::TransferProgress), e.g. "上传 3000/8000 字节  12.3 KB/s  剩余 1 s".
#pragma once

#include <QString>

#include "camera/transferprogress.h"

// "上传" for an upload, "接收图片" for a picture.
QString progressKindText(const std::string &kind);
QString progressText(const camera::TransferProgress &progress,
                     camera::TransferProgress::Clock::time_point now = camera::TransferProgress::Clock::now());
