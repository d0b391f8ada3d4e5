// The operator's texts of the layers below the windows, in Chinese and in
// English beside it, keyed by a message id: the result kinds' reasons, the
// input checks' refusals, the model names, the traffic lines' words. Qt-free:
// the windows and camera-cli read the same table and pick its language the
// same way (languageOfLocale, systemLanguage).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace serial {
struct SerialPortEntry;
}

namespace camera {

// Chinese is the system's own language and the default.
enum class Language { zh, en };

// "zh" or "en", as --lang and the remembered choice write it.
const char *languageWord(Language language);
std::optional<Language> languageNamed(std::string_view word);

// Chinese for a locale name that starts with "zh" ("zh_CN.UTF-8", "zh-Hans",
// "zh_TW"), English for every other one ("C", "en_US.UTF-8", "de_DE").
Language languageOfLocale(std::string_view name);

// The user's language: the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty, as the C library orders them; on Windows, where none is set,
// the user's interface language (GetUserDefaultUILanguage). English when
// nothing names a language.
Language systemLanguage();

// The language of every text below: Chinese until set. Set once at start,
// before any worker runs (and at once when the operator switches); read from
// any thread.
Language textLanguage();
void setTextLanguage(Language language);

enum class TextId {
  // The result kinds' reasons, when a failure names none of its own.
  refused,
  noAnswer,
  badReply,
  stopped,
  linkLost,
  portError,
  fileError,
  // How operatorText joins an operation and its failure: %1 the operation, %2 the reason.
  operationFailed,
  operationStopped,
  systemCode,  // %1 the system's code, after a port error's reason
  // Operations, as operatorText names them.
  fetchPicture,
  readPictureList,
  readPictureListAfterTake,
  findPicture,
  upload,
  sendDoorNotice,
  writeFile,  // %1 the file
  // The reasons the camera layer gives itself.
  pictureDigestWrong,
  pictureSizeImplausible,  // %1 the size in bytes
  fileChangedDuringUpload,
  noPictureListed,
  // The input checks' refusals.
  byteRange,
  byteEmpty,
  byteTooLong,
  byteNegative,
  byteOutOfRange,
  hexAddressRule,
  modelNameRule,
  fileMissing,
  fileUnreadable,
  fileEmpty,
  fileTooLarge,
  serialNumberEmpty,
  serialNumberTooLong,
  serialNumberCharacters,
  aboutSeconds,         // %1
  aboutMinutes,         // %1
  aboutHours,           // %1
  aboutHoursAndMinutes, // %1 hours, %2 minutes
  // The models' names, as the protocol window's buttons read.
  modelPell,
  modelOrlo,
  modelDongxiaoStatic,
  modelKolvaStatic,
  modelDongxiaoDynamic,
  // The port listing's words.
  simulatedCamera,
  portSerialNumber,
  // The traffic lines: directions, column titles, readings.
  directionSent,
  directionReceived,
  directionDiscarded,
  directionNote,
  columnTime,
  columnClock,
  columnDirection,
  columnOperation,
  columnLength,
  columnBytes,
  columnReading,
  trafficBinary,         // %1 bytes
  checksumGood,
  checksumBad,
  trafficRateNone,
  trafficRate,           // %1 bytes a second
  trafficCommand,        // %1 the code in hexadecimal
  trafficAddress,        // %1 the address in hexadecimal
  trafficLength,         // %1
  trafficData,           // %1 the data in hexadecimal
  trafficNoData,
  trafficRefusedStatus,  // %1 the status in hexadecimal
  trafficNoise,          // %1 bytes
  trafficIncomplete,
  trafficRawData,
  trafficChunks,         // %1 chunks, %2 offset, %3 bytes
  trafficAnswers,        // %1
  // The camera's properties (camera/cameraproperties.h): labels, meanings of codes, the refusal.
  propertyAppVersion,
  propertySerialNumber,
  propertyCompressionRate,
  propertyCaptureAngles,
  propertyCaptureDirection,
  propertyGyroscopeReading,
  propertyGyroscope,
  propertyHeaterDuty,
  propertyAttitude,
  propertySystemVersion,
  propertyDirectionCodes,
  propertyOnOffCodes,
  propertyValueOnly,   // %1 the label, %2 the values it takes
  listOr,              // between the last two of a list of values
  listAnd,             // between the others
  // A transfer that resumes: %1 where, %2 of how much.
  resumeAt,
};

// pattern with %1, %2, ... replaced by args (a placeholder without its
// argument stays as it is).
std::string substitute(std::string_view pattern, std::initializer_list<std::string> args);

// zh or en, whichever textLanguage() is, with %1, %2, ... replaced by args:
// for the texts of the layers on this one that sit beside their Chinese
// (camera-cli's, the production-test plan's refusals).
std::string bilingual(const char *zh, const char *en, std::initializer_list<std::string> args = {});

// The text of id in the language given, or in textLanguage().
const char *text(TextId id, Language language);
const char *text(TextId id);
// The text with %1, %2, ... replaced by args, in textLanguage().
std::string text(TextId id, std::initializer_list<std::string> args);

// The port listing's line in textLanguage(): serial::describePort with the
// table's words.
std::string portDescription(const serial::SerialPortEntry &entry);

// One line of the table, for the check that each has its English.
struct TextEntry {
  TextId id;
  const char *zh;
  const char *en;
};
// Every line, in TextId's order.
const TextEntry *textTable(size_t &count);

}  // namespace camera
