/*
 * Maps the operation code used by the camera layer to the title shown in the interface. The titles
 * sit in a constant table as untranslated source text, and operationTitle searches it from the top
 * and translates the match at the moment of the call. Nothing is cached, so a change of translator
 * takes effect with the next lookup.
 */
#include "monitor/operationnames.h"

#include <QCoreApplication>
#include <cstring>

namespace {

// Both pointers refer to string literals, so entries own nothing and can be copied freely.
struct Named {
  const char *code;
  const char *title;
};

// QT_TRANSLATE_NOOP only marks a title for extraction and leaves the literal as it is. Its context
// must stay the one operationTitle passes to translate, or the translation isn't found and the
// Chinese source text appears.
const Named kOperations[] = {
    {"testHeartBeat", QT_TRANSLATE_NOOP("OperationNames", "心跳")},
    {"getAppVersion", QT_TRANSLATE_NOOP("OperationNames", "读取应用版本")},
    {"getSystemVersion", QT_TRANSLATE_NOOP("OperationNames", "读取系统版本")},
    {"getVtVersion", QT_TRANSLATE_NOOP("OperationNames", "读取VT版本")},
    {"getModelInfo", QT_TRANSLATE_NOOP("OperationNames", "读取模型信息")},
    {"getSn", QT_TRANSLATE_NOOP("OperationNames", "读取序列号")},
    {"setSn", QT_TRANSLATE_NOOP("OperationNames", "写入序列号")},
    {"getCommonProperty", QT_TRANSLATE_NOOP("OperationNames", "读取设置")},
    {"setCommonProperty", QT_TRANSLATE_NOOP("OperationNames", "写入设置")},
    {"opDoor", QT_TRANSLATE_NOOP("OperationNames", "开关门通知")},
    {"rebootCamera", QT_TRANSLATE_NOOP("OperationNames", "重启")},
    {"resetToFactory", QT_TRANSLATE_NOOP("OperationNames", "恢复出厂设置")},
    {"takePic", QT_TRANSLATE_NOOP("OperationNames", "拍照")},
    {"originCapture", QT_TRANSLATE_NOOP("OperationNames", "拍照")},
    {"getOriginPicInfos", QT_TRANSLATE_NOOP("OperationNames", "读取图片列表")},
    {"getOriginTargetPic", QT_TRANSLATE_NOOP("OperationNames", "获取图片")},
    {"delOriginPic", QT_TRANSLATE_NOOP("OperationNames", "删除图片")},
    {"captureV1", QT_TRANSLATE_NOOP("OperationNames", "拍照 (V1)")},
    {"getPicInfosV1", QT_TRANSLATE_NOOP("OperationNames", "读取图片列表 (V1)")},
    {"getTargetPicV1", QT_TRANSLATE_NOOP("OperationNames", "获取图片 (V1)")},
    {"delPicV1", QT_TRANSLATE_NOOP("OperationNames", "删除图片 (V1)")},
    {"getKolvaModbusPic", QT_TRANSLATE_NOOP("OperationNames", "获取图片 (Kolva)")},
    {"getKolvaModbusProperty", QT_TRANSLATE_NOOP("OperationNames", "读取属性 (Kolva)")},
    {"firewareUpdate", QT_TRANSLATE_NOOP("OperationNames", "系统固件升级")},
    {"appUpdate", QT_TRANSLATE_NOOP("OperationNames", "应用固件升级")},
    {"appUpdateV1", QT_TRANSLATE_NOOP("OperationNames", "应用固件升级 (V1)")},
    {"modelUpdate", QT_TRANSLATE_NOOP("OperationNames", "模型文件升级")},
};

}  // namespace

QString operationTitle(const std::string &code) {
  if (code.empty()) return QStringLiteral("-");
  // Compares contents exactly, case included: "getSn" finds its title, while "getsn" falls through
  // and is returned as it came.
  for (const Named &n : kOperations)
    if (code == n.code) return QCoreApplication::translate("OperationNames", n.title);
  return QString::fromStdString(code);
}
