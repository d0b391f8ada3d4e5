// The English interface beside the Chinese one: every translatable text has
// its English (the window's catalogue as lupdate finds the sources now, and
// the camera layer's table), and every window opened in English shows no
// Chinese and holds its longer texts in full; switched back, the Chinese
// texts are the sources' own.
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSet>
#include <QTableView>
#include <QXmlStreamReader>
#include <QtTest>
#include <memory>

#include "app/uilanguage.h"
#include "camera/operatortext.h"
#include "camera/trafficlines.h"
#include "sim/camerasim.h"
#include "support/mainwindowdriver.h"
#include "support/messageboxanswerer.h"
#include "support/qtestmain.h"
#include "support/showntexts.h"
#include "support/visibletext.h"

namespace {

// One catalogue entry, flattened: the file names a context once and lists its messages beneath it,
// so messagesOf copies the context into each entry and a fault can be reported as context plus
// source.
struct Message {
  QString context;
  QString source;
  QString translation;
  QString type;  // "unfinished", "vanished", ... ; empty when done
};

// Walks the XML as a stream and appends an entry at each translation element, so a source has to
// come before its translation. An unreadable or malformed file ends the whole run, because a short
// or empty list would let the checks built on it pass unnoticed.
QList<Message> messagesOf(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
  QList<Message> out;
  QXmlStreamReader xml(&file);
  QString context;
  Message message;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    // readElementText leaves the reader on the closing tag of the same element, so the remaining
    // name tests of this pass don't match by accident.
    if (xml.name() == QLatin1String("name")) context = xml.readElementText();
    // Starts from empty fields, so no source or type carries over from the message before.
    if (xml.name() == QLatin1String("message")) message = Message{context, {}, {}, {}};
    if (xml.name() == QLatin1String("source")) message.source = xml.readElementText();
    if (xml.name() == QLatin1String("translation")) {
      // The attribute is read before the text: readElementText moves on to the closing tag, which
      // has no attributes.
      message.type = xml.attributes().value(QLatin1String("type")).toString();
      message.translation = xml.readElementText();
      out.append(message);
    }
  }
  // atEnd() is also true after a parse error, so the loop alone can't tell a complete file from a
  // broken one.
  if (xml.hasError()) qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
  return out;
}

// The placeholders %1, %2, ... a text uses.
QSet<QString> placeholders(const QString &text) {
  QSet<QString> out;
  // Takes one digit from 1 to 9. Matches are kept as a set, so order and repetition don't count:
  // "%1 / %2" and "%2 of %1" agree, while "%1" against "%2" differs.
  static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
  for (const QRegularExpressionMatch &m : placeholder.globalMatch(text)) out.insert(m.captured());
  return out;
}

// Why an English text does not stand for its Chinese source; empty when it does.
QString faultOf(const QString &source, const QString &english) {
  // Emptiness is tested first, since an empty English has no Chinese in it and would pass for a
  // source without placeholders.
  if (english.isEmpty()) return QStringLiteral("no English");
  if (testsupport::hasChinese(english)) return QStringLiteral("Chinese in the English");
  if (placeholders(english) != placeholders(source)) return QStringLiteral("other placeholders");
  return {};
}

// The windows of the menus, each opened once from the main window.
struct MenuWindow {
  // Object name of the menu action, handed to the driver's trigger; it also names the test row.
  const char *action;
  sim::Model model;
};

const MenuWindow kMenuWindows[] = {
    {"actionaddress", sim::Model::pell},          {"actionSnSet", sim::Model::pell},
    {"actionPwmHeatSet", sim::Model::pell},       {"actionInstallLocation", sim::Model::pell},
    {"actionCaptureDegree", sim::Model::pell},    {"actionactionPicRateSet", sim::Model::pell},
    {"actionOpenCloseDoor", sim::Model::pell},    {"actionPicInfo", sim::Model::pell},
    {"actionPicInfoV1", sim::Model::dongxiaoDynamic}, {"actionTrafficMonitor", sim::Model::pell},
    {"actionAbout", sim::Model::pell},         {"actionProductionTest", sim::Model::pell},
};

// The menu that names the languages in their own: Chinese on purpose.
const QStringList kBilingual{QStringLiteral("menuLanguage")};

}  // namespace

// Qt Test runs each private slot as a test, feeds it from the _data slot of the same name where
// there is one, and calls cleanup after every test and data row. The tests share the driver, the
// message box answerer and the language installed in the application.
class LanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();

  void everyWindowTextHasItsEnglish();
  void everyCameraLayerTextHasItsEnglish();
  void englishWindowsShowNoChineseAndHoldTheirTexts_data();
  void englishWindowsShowNoChineseAndHoldTheirTexts();
  void switchedBackTheWindowsSpeakTheSourcesChinese();
  void qtsOwnTextsFollowTheLanguage();
  void theLanguageMenuRemembersTheChoiceForTheNextStart();
  void withoutAChoiceTheLocaleDecides_data();
  void withoutAChoiceTheLocaleDecides();

 private:
  // The main window in language against a camera of model, port open and a
  // heartbeat, versions and model information read; the window opened by
  // action (none: the main window) once its own reads are done.
  QWidget *openInLanguage(camera::Language language, sim::Model model, const char *action);
  // Every text shown in window is free of Chinese; labels and buttons are
  // wide enough for theirs.
  void expectEnglish(const QWidget *window);

  testsupport::MainWindowDriver drive;
  // Empty until a test or openInLanguage makes one; the box texts it gathers are those since then.
  std::unique_ptr<testsupport::MessageBoxAnswerer> boxes;
};

void LanguageTest::cleanup() {
  drive.reset();
  boxes.reset();
  // The language belongs to the application, not to a window, so it would leak into the next test.
  // theLanguageMenuRemembersTheChoiceForTheNextStart relies on this: it expects Chinese without
  // installing it.
  installLanguage(*QCoreApplication::instance(), camera::Language::zh);
}

void LanguageTest::everyWindowTextHasItsEnglish() {
  // lupdate over the sources as they are now, into a copy: a text added since
  // the catalogue was last updated comes in unfinished.
  const QString catalogue = QStringLiteral("camera-tool_en.ts");
  // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
  QFile::remove(catalogue);
  QVERIFY(QFile::copy(QStringLiteral(CAMERA_SOURCE_DIR "/translations/camera-tool_en.ts"), catalogue));
  // The copy takes over the permissions of its original; from a read-only source tree lupdate
  // couldn't write to it.
  QFile::setPermissions(catalogue, QFile::ReadOwner | QFile::WriteOwner);
  QProcess lupdate;
  // The include path and the source directories in the arguments are relative to this directory.
  // The catalogue lies in the test's own working directory and is therefore passed as an absolute
  // path.
  lupdate.setWorkingDirectory(QStringLiteral(CAMERA_SOURCE_DIR));
  lupdate.start(QStringLiteral(CAMERA_LUPDATE),
                {"-silent", "-I", ".", "-locations", "none", "-no-obsolete", "app", "dialogs", "pictures", "monitor",
                 "windowlayer", "production", "-ts", QFileInfo(catalogue).absoluteFilePath()});
  // False both when lupdate could not be started and when it takes over two minutes; the exit code
  // means something only after this.
  QVERIFY(lupdate.waitForFinished(120000));
  QCOMPARE(lupdate.exitCode(), 0);

  const QList<Message> messages = messagesOf(catalogue);
  // Guards against an almost empty catalogue, in which the loop below would find no faults.
  QVERIFY(messages.size() > 200);
  QStringList faults;
  for (const Message &m : messages) {
    // Any type, such as "unfinished", is itself the fault, and the translation is then not looked
    // at.
    QString fault = m.type.isEmpty() ? faultOf(m.source, m.translation) : m.type;
    if (fault.isEmpty() && testsupport::hasChinese(m.source) && m.translation == m.source) fault = "still Chinese";
    if (!fault.isEmpty()) faults << m.context + " \"" + m.source + "\": " + fault;
  }
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void LanguageTest::everyCameraLayerTextHasItsEnglish() {
  size_t count = 0;
  const camera::TextEntry *table = camera::textTable(count);
  QVERIFY(count > 50);
  QStringList faults;
  for (size_t i = 0; i < count; ++i) {
    const QString zh = QString::fromUtf8(table[i].zh);
    const QString en = QString::fromUtf8(table[i].en);
    QString fault = faultOf(zh, en);
    if (fault.isEmpty() && testsupport::hasChinese(zh) && en == zh) fault = "still Chinese";
    // Looks the entry up by its id, as callers do, and expects the English of this same row; an id
    // that leads to another row shows up here, in place of any fault found before.
    if (QString::fromUtf8(camera::text(table[i].id, camera::Language::en)) != en) fault = "another line's text";
    if (!fault.isEmpty()) faults << QString::number(i) + " \"" + zh + "\": " + fault;
  }
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

// Returns null when the port can't be opened or no new window appears, so callers verify the
// result before using it. The language is installed before the main window is made, so that its
// texts are created in it.
QWidget *LanguageTest::openInLanguage(camera::Language language, sim::Model model, const char *action) {
  if (!installLanguage(*QCoreApplication::instance(), language)) qWarning("a catalogue is missing");
  boxes = std::make_unique<testsupport::MessageBoxAnswerer>();
  drive.startSim(model);
  if (!drive.startWindowAndOpen(model)) return nullptr;
  // For kolva these two reads are left out and only the versions are read.
  if (model != sim::Model::kolva) {
    drive.press("btn_heartbeat");
    drive.press("btn_modelinfo");
  }
  drive.press("btn_appversion");
  if (!action) return drive.window.get();
  // The opened window is recognised as a visible top-level widget missing from this list, so the
  // list must be taken before the action is triggered. Message boxes don't count as the window.
  const QList<QWidget *> before = QApplication::topLevelWidgets();
  drive.trigger(action);
  QWidget *opened = nullptr;
  const bool shown = QTest::qWaitFor([&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (!before.contains(w) && w->isVisible() && !w->inherits("QMessageBox")) opened = w;
    return opened != nullptr;
  });
  if (!shown) return nullptr;
  // The windows that read on opening show what they read.
  QTest::qWait(300);
  return opened;
}

// QVERIFY2 returns only from this helper: the test is marked as failed, but the caller goes on and
// can still check a second window. Faults are gathered first, so one run names them all.
void LanguageTest::expectEnglish(const QWidget *window) {
  QStringList faults;
  for (const testsupport::ShownText &shown : testsupport::shownTexts(window, kBilingual))
    if (testsupport::hasChinese(shown.text)) faults << shown.where + ": " + shown.text;
  // Labels that are hidden, empty, rich text or of an ignored width are passed over.
  for (const QLabel *label : window->findChildren<QLabel *>())
    if (label->isVisible() && !label->text().isEmpty() && label->textFormat() != Qt::RichText &&
        label->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored &&
        !testsupport::shownInFull(label, label->text()))
      faults << label->objectName() + " cut: " + label->text();
  for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
    if (button->isVisible() && !button->text().isEmpty() && !testsupport::shownInFull(button))
      faults << button->objectName() + " cut: " + button->text();
  // A table's titles fit their columns.
  for (const QTableView *table : window->findChildren<QTableView *>()) {
    const QHeaderView *header = table->horizontalHeader();
    if (!table->isVisible() || !table->model()) continue;
    // Only the bare text width is compared, without margins: a title 60 pixels wide passes in a
    // column of 60 and fails in one of 59.
    for (int column = 0; column < table->model()->columnCount(); ++column) {
      const QString title = table->model()->headerData(column, Qt::Horizontal).toString();
      if (!table->isColumnHidden(column) && header->sectionSize(column) < header->fontMetrics().horizontalAdvance(title))
        faults << table->objectName() + " column cut: " + title;
    }
  }
  QVERIFY2(faults.isEmpty(), qPrintable(window->objectName() + ":\n" + faults.join('\n')));
}

void LanguageTest::englishWindowsShowNoChineseAndHoldTheirTexts_data() {
  QTest::addColumn<int>("model");
  QTest::addColumn<QString>("action");
  // An empty action stands for the main window itself, giving three rows here before the one per
  // menu window.
  for (const sim::Model model : {sim::Model::pell, sim::Model::kolva, sim::Model::dongxiaoDynamic})
    QTest::addRow("main window, model %d", int(model)) << int(model) << QString();
  for (const MenuWindow &w : kMenuWindows) QTest::newRow(w.action) << int(w.model) << QString(w.action);
}

void LanguageTest::englishWindowsShowNoChineseAndHoldTheirTexts() {
  QFETCH(int, model);
  QFETCH(QString, action);
  // Held in a local because constData() points into it and must stay valid throughout the call.
  const QByteArray actionName = action.toLatin1();
  QWidget *window = openInLanguage(camera::Language::en, sim::Model(model),
                                   action.isEmpty() ? nullptr : actionName.constData());
  QVERIFY(window);
  // The camera layer keeps its own language beside Qt's translators, and installLanguage has to
  // have set both.
  QCOMPARE(camera::textLanguage(), camera::Language::en);
  expectEnglish(window);
  if (window != drive.window.get()) expectEnglish(drive.window.get());
  // What the operator reads first, as the catalogue has it.
  QCOMPARE(drive.widget<QPushButton>("btn_open")->text(), QString("Close port"));
}

void LanguageTest::switchedBackTheWindowsSpeakTheSourcesChinese() {
  QWidget *monitor = openInLanguage(camera::Language::zh, sim::Model::pell, "actionTrafficMonitor");
  QVERIFY(monitor);
  QCOMPARE(drive.widget<QPushButton>("btn_open")->text(), QString("关闭串口"));
  QCOMPARE(drive.widget<QPushButton>("btn_heartbeat")->text(), QString("心跳测试"));
  QCOMPARE(drive.widget<QMenu>("menu")->title(), QString("设置(&S)"));
  QCOMPARE(monitor->windowTitle(), QString("通信监视"));
  QCOMPARE(QString::fromStdString(camera::columnTitles().front()), QString("时间(ms)"));
  // Every text of the window is the sources' own: each one shown that the
  // catalogue knows is its source text, none its English.
  QSet<QString> english;
  // Entries that read the same in both languages are left out; showing one of them proves nothing
  // about the language.
  for (const Message &m : messagesOf(QStringLiteral(CAMERA_SOURCE_DIR "/translations/camera-tool_en.ts")))
    if (m.translation != m.source) english.insert(m.translation);
  for (const testsupport::ShownText &shown : testsupport::shownTexts(drive.window.get()))
    QVERIFY2(!english.contains(shown.text), qPrintable(shown.where + ": " + shown.text));
}

void LanguageTest::qtsOwnTextsFollowTheLanguage() {
  // English comes twice, so the switch is tried in both directions: the last entry fails if
  // Chinese captions outlive the change back.
  const std::pair<camera::Language, QStringList> languages[] = {{camera::Language::en, {"&Yes", "&No"}},
                                                                {camera::Language::zh, {"是(&Y)", "否(&N)"}},
                                                                {camera::Language::en, {"&Yes", "&No"}}};
  for (const auto &[language, captions] : languages) {
    QVERIFY(installLanguage(*QCoreApplication::instance(), language));
    // Made anew on each pass, after the language is installed, because the standard buttons get
    // their captions when they are created.
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE((QStringList{box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text()}), captions);
  }
}

void LanguageTest::theLanguageMenuRemembersTheChoiceForTheNextStart() {
  boxes = std::make_unique<testsupport::MessageBoxAnswerer>();
  QVERIFY(drive.startWindowWithDefaults());
  QMenu *menu = drive.widget<QMenu>("menuLanguage");
  QCOMPARE(menu->title(), QString("语言 / Language"));
  QVERIFY(drive.action("actionLanguageZh")->isChecked());
  drive.trigger("actionLanguageEn");
  // Polled, since the answerer may record the box only once events are processed.
  QTRY_COMPARE(boxes->texts(), QStringList{"The interface will be in English from the next start."});
  QCOMPARE(QSettings().value("language").toString(), QString("en"));
  QCOMPARE(interfaceLanguage(), camera::Language::en);
  // This run keeps its language; a window made now still speaks it.
  QCOMPARE(camera::textLanguage(), camera::Language::zh);
  QCOMPARE(drive.widget<QPushButton>("btn_open")->text(), QString("打开串口"));
  // One run in another language changes nothing remembered.
  QCOMPARE(runLanguage({"camera-tool", "--lang", "zh"}), camera::Language::zh);
  QCOMPARE(runLanguage({"camera-tool"}), camera::Language::en);
  // Chinese is what this run already shows, so no second box appears, yet the stored choice still
  // changes from "en" to "zh".
  drive.trigger("actionLanguageZh");
  QCOMPARE(boxes->texts().size(), qsizetype{1});  // the language shown: nothing to tell
  QCOMPARE(QSettings().value("language").toString(), QString("zh"));
}

void LanguageTest::withoutAChoiceTheLocaleDecides_data() {
  QTest::addColumn<QByteArray>("all");
  QTest::addColumn<QByteArray>("messages");
  QTest::addColumn<QByteArray>("lang");
  QTest::addColumn<int>("language");
  const int zh = int(camera::Language::zh), en = int(camera::Language::en);
  QTest::newRow("LC_ALL Chinese") << QByteArray("zh_CN.UTF-8") << QByteArray("en_US.UTF-8") << QByteArray() << zh;
  QTest::newRow("LC_ALL English") << QByteArray("en_US.UTF-8") << QByteArray("zh_CN.UTF-8") << QByteArray() << en;
  // "C" is a value like any other and ends the search: LANG is not consulted, although it names
  // Chinese.
  QTest::newRow("LC_ALL C") << QByteArray("C") << QByteArray() << QByteArray("zh_CN.UTF-8") << en;
  // An empty LC_ALL counts as not set, so LC_MESSAGES decides, ahead of the English LANG. Any
  // region of Chinese gives zh here, as zh_TW does.
  QTest::newRow("LC_MESSAGES Taiwan") << QByteArray() << QByteArray("zh_TW.UTF-8") << QByteArray("en_GB") << zh;
  QTest::newRow("LANG German") << QByteArray() << QByteArray() << QByteArray("de_DE.UTF-8") << en;
  QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray() << en;
}

void LanguageTest::withoutAChoiceTheLocaleDecides() {
  QFETCH(QByteArray, all);
  QFETCH(QByteArray, messages);
  QFETCH(QByteArray, lang);
  QFETCH(int, language);
  // A remembered choice would win over the locale, and the language menu test leaves one behind.
  QSettings().clear();
  const std::pair<const char *, QByteArray> variables[] = {{"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}};
  for (const auto &[name, value] : variables) qputenv(name, value);
  QCOMPARE(int(interfaceLanguage()), language);
  QCOMPARE(int(runLanguage({"camera-tool", "--lang", "en"})), int(camera::Language::en));
  // An unknown language code is ignored, and the answer is the locale's again.
  QCOMPARE(int(runLanguage({"camera-tool", "--lang", "xx"})), language);
}

CAMERA_QTEST_MAIN(LanguageTest)
#include "language_test.moc"
