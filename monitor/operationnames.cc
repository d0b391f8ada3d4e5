#include "monitor/operationnames.h"

#include <cstring>

namespace {

struct Named {
  const char *code;
  const char *title;
};

const Named kOperations[] = {
    {"testHeartBeat", "心跳"},
    {"getAppVersion", "读取应用版本"},
    {"getSystemVersion", "读取系统版本"},
    {"getVtVersion", "读取VT版本"},
    {"getModelInfo", "读取模型信息"},
    {"getSn", "读取序列号"},
    {"setSn", "写入序列号"},
    {"getCommonProperty", "读取设置"},
    {"setCommonProperty", "写入设置"},
    {"opDoor", "开关门通知"},
    {"rebootCamera", "重启"},
    {"resetToFactory", "恢复出厂设置"},
    {"takePic", "拍照"},
    {"originCapture", "拍照"},
    {"getOriginPicInfos", "读取图片列表"},
    {"getOriginTargetPic", "获取图片"},
    {"delOriginPic", "删除图片"},
    {"captureV1", "拍照 (V1)"},
    {"getPicInfosV1", "读取图片列表 (V1)"},
    {"getTargetPicV1", "获取图片 (V1)"},
    {"delPicV1", "删除图片 (V1)"},
    {"getKolvaModbusPic", "获取图片 (Kolva)"},
    {"getKolvaModbusProperty", "读取属性 (Kolva)"},
    {"firewareUpdate", "系统固件升级"},
    {"appUpdate", "应用固件升级"},
    {"appUpdateV1", "应用固件升级 (V1)"},
    {"modelUpdate", "模型文件升级"},
};

}  // namespace

QString operationTitle(const std::string &code) {
  if (code.empty()) return QStringLiteral("-");
  for (const Named &n : kOperations)
    if (code == n.code) return QString::fromUtf8(n.title);
  return QString::fromStdString(code);
}
