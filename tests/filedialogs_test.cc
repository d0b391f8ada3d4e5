// The file dialogs as the operator meets them, opened from the windows by
// their buttons and menus, in both languages, starting in a folder whose
// path is longer than Qt's default width of the dialog holds: the title,
// the folder, the file types, the labels and the buttons are shown whole.
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/uilanguage.h"
#include "monitor/trafficmonitor.h"
#include "pictures/imgdialog.h"
#include "pictures/piclist.h"
#include "sim/testcard.h"
#include "support/mainwindowdriver.h"
#include "support/qtestmain.h"
#include "support/visibletext.h"

namespace {

// How the operator opens a dialog: from the main window with the port open.
using Opener = std::function<void(testsupport::MainWindowDriver &)>;

// Matches by Qt class name, subclasses included, and returns the first visible top-level window of
// that class, or null while none is shown. Callers poll it or test for null, because a window may
// appear some time after the click that asks for it.
QWidget *shownWindow(const char *className) {
  for (QWidget *window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->inherits(className)) return window;
  return nullptr;
}

// The room a combo box has for its entries' texts, and what an entry needs.
int textRoom(const QComboBox *combo) {
  // QComboBox::initStyleOption is protected, so the properties that shape the edit field are
  // copied here by hand. The style then works out the field without the frame and the arrow, which
  // is narrower than the combo box itself.
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  option.frame = combo->hasFrame();
  option.iconSize = combo->iconSize();
  return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
}

int entryWidth(const QComboBox *combo, int entry) {
  // With an icon the text begins after the icon and a gap of 4 pixels, so a 16 pixel icon adds 20
  // to the width of the text.
  const int icon = combo->itemIcon(entry).isNull() ? 0 : combo->iconSize().width() + 4;
  return icon + combo->fontMetrics().horizontalAdvance(combo->itemText(entry));
}

// A label's text as shown: a mnemonic's "&" is not drawn.
QString shownText(QString text) { return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove('&').replace('\x01', '&'); }

// What of dialog is not shown whole; empty when all is.
QStringList cutTexts(const QFileDialog *dialog) {
  QStringList cut;
  // The frame geometry includes the title bar and borders, so a dialog that a long path has
  // widened past the screen is reported too.
  if (!dialog->screen()->availableGeometry().contains(dialog->frameGeometry()))
    cut << QStringLiteral("off the screen");
  if (dialog->width() < testsupport::textWidth(dialog, dialog->windowTitle()))
    cut << QStringLiteral("title %1 in %2").arg(dialog->windowTitle()).arg(dialog->width());
  // These are the object names Qt's own dialog gives its widgets. A native dialog of the platform
  // has no such children, so the lookups would find nothing and report them as not shown.
  for (const char *name : {"lookInCombo", "fileTypeCombo"}) {
    auto *combo = dialog->findChild<QComboBox *>(name);
    if (!combo || !combo->isVisible()) {
      cut << QStringLiteral("%1 not shown").arg(name);
      continue;
    }
    // Each entry is measured, current or not, since a long folder or file type can also be cut in
    // the opened list.
    for (int entry = 0; entry < combo->count(); ++entry)
      if (entryWidth(combo, entry) > textRoom(combo))
        cut << QStringLiteral("%1 \"%2\": %3 in %4").arg(name, combo->itemText(entry)).arg(entryWidth(combo, entry)).arg(textRoom(combo));
  }
  for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
    auto *label = dialog->findChild<QLabel *>(name);
    const QString text = label ? shownText(label->text()) : QString();
    // The null test comes first, so a missing label is reported with an empty text instead of
    // being dereferenced.
    if (!label || !label->isVisible() || label->contentsRect().width() < testsupport::textWidth(label, text))
      cut << QStringLiteral("%1 \"%2\"").arg(name, text);
  }
  auto *buttons = dialog->findChild<QDialogButtonBox *>("buttonBox");
  // One button accepts and one cancels. Without a button box this adds its entry and the loop
  // below runs over an empty list.
  if (!buttons || buttons->buttons().size() != 2) cut << QStringLiteral("buttons");
  for (QAbstractButton *button : buttons ? buttons->buttons() : QList<QAbstractButton *>())
    if (!testsupport::shownInFull(button)) cut << QStringLiteral("button \"%1\"").arg(button->text());
  return cut;
}

}  // namespace

class FileDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void dialogsShowTheirTextsWhole_data();
  void dialogsShowTheirTextsWhole();

 private:
  // Where the process stood before init() moved it; cleanup() goes back there.
  QString workingFolder;
};

// A working folder as a technician's can be: deep, with Chinese and spaces in it.
void FileDialogsTest::init() {
  workingFolder = QDir::currentPath();
  const QString deep = QDir::current().absoluteFilePath(QStringLiteral("相机工具 v0.2.1/line 3 firmware"));
  QVERIFY(QDir().mkpath(deep));
  // The dialogs are expected to start in the current folder, which is how the long path gets into
  // them.
  QVERIFY(QDir::setCurrent(deep));
}

void FileDialogsTest::cleanup() {
  // Runs after each row, failed ones included. Without the way back, the next init() would nest
  // another deep folder inside this one.
  QDir::setCurrent(workingFolder);
  QVERIFY(installLanguage(*QCoreApplication::instance(), camera::Language::zh));
}

void FileDialogsTest::dialogsShowTheirTextsWhole_data() {
  QTest::addColumn<bool>("english");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("filters");
  QTest::addColumn<Opener>("open");

  const auto click = [](const char *button) { return Opener([button](testsupport::MainWindowDriver &d) { d.click(button); }); };
  const Opener pictureFolder = [](testsupport::MainWindowDriver &d) { d.trigger("actionPictureFolder"); };
  const Opener monitorSave = [](testsupport::MainWindowDriver &d) {
    d.trigger("actionTrafficMonitor");
    QTRY_VERIFY(shownWindow("TrafficMonitor"));
    QTest::mouseClick(shownWindow("TrafficMonitor")->findChild<QPushButton *>("btn_save"), Qt::LeftButton);
  };
  const Opener pictureSave = [](testsupport::MainWindowDriver &d) {
    d.trigger("actionPicInfo");
    QTRY_VERIFY(d.window->findChild<PicList *>());
    auto *view = d.window->findChild<PicList *>()->findChild<QListView *>("listview");
    // The test puts one picture into the simulator. Until its row is in the model there is no
    // rectangle to click.
    QTRY_COMPARE(view->model()->rowCount(), 1);
    const QPoint line = view->visualRect(view->model()->index(0, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, line);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, line);
    QTRY_VERIFY(shownWindow("ImgDialog"));
    auto *saveAs = shownWindow("ImgDialog")->findChild<QPushButton *>("btn_saveas");
    // A click on a disabled button does nothing, so the click has to wait for this.
    QTRY_VERIFY(saveAs->isEnabled());
    QTest::mouseClick(saveAs, Qt::LeftButton);
  };
  // One dialog with its texts in both languages; the loop below turns it into two test rows, such
  // as "app zh" and "app en". Empty filters mean that the file types are not compared.
  struct Row {
    const char *name;
    const char *zh, *en, *zhFilters, *enFilters;
    Opener open;
  };
  const Row rows[] = {
      {"app", "打开app固件", "Open app firmware", "所有文件 (*.*)", "All files (*.*)", click("btn_apppath")},
      {"firmware", "打开系统固件", "Open system firmware", "所有文件 (*.*)", "All files (*.*)", click("btn_firewarepath")},
      {"model", "打开模型文件", "Open model file", "所有文件(*.*)", "All files(*.*)", click("btn_modelpath")},
      {"picture folder", "选择图片文件夹", "Choose the picture folder", "", "", pictureFolder},
      {"picture save as", "图片另存为", "Save picture as", "JPEG 图片 (*.jpg)", "JPEG pictures (*.jpg)", pictureSave},
      {"monitor save", "保存通信记录", "Save traffic", "文本文件 (*.txt);;CSV 文件 (*.csv)",
       "Text files (*.txt);;CSV files (*.csv)", monitorSave},
  };
  for (const Row &row : rows) {
    QTest::addRow("%s zh", row.name) << false << row.zh << row.zhFilters << row.open;
    QTest::addRow("%s en", row.name) << true << row.en << row.enFilters << row.open;
  }
}

void FileDialogsTest::dialogsShowTheirTextsWhole() {
  QFETCH(bool, english);
  QFETCH(QString, caption);
  QFETCH(QString, filters);
  QFETCH(Opener, open);
  QVERIFY(installLanguage(*QCoreApplication::instance(), english ? camera::Language::en : camera::Language::zh));
  testsupport::MainWindowDriver driver;
  driver.startSim(sim::Model::pell);
  driver.sim->withState([](sim::CameraState &s) { s.originPictures = {{7, 2, 45, 1700000000, sim::makeTestCard(7, 1700000000)}}; });
  QVERIFY(driver.startWindowAndOpen());

  // Looked at once it is shown, then cancelled: nothing is chosen.
  QStringList seen;
  QStringList cut;
  QTimer look;
  // Fires until a file dialog is visible, and returns without effect before that. What it sees is
  // copied out before the dialog is rejected, as the comparisons run after the dialog has gone.
  connect(&look, &QTimer::timeout, this, [&] {
    auto *dialog = qobject_cast<QFileDialog *>(shownWindow("QFileDialog"));
    if (!dialog) return;
    seen << dialog->windowTitle() << dialog->nameFilters().join(";;") << dialog->directory().absolutePath();
    cut = cutTexts(dialog);
    dialog->reject();
  });
  // Started before the opener runs: if the click opens a modal dialog, control does not come back
  // here until the dialog closes, and it is the timer that closes it.
  look.start(20);
  open(driver);
  QTRY_VERIFY(!seen.isEmpty());
  look.stop();

  QCOMPARE(seen[0], caption);
  if (!filters.isEmpty()) QCOMPARE(seen[1], filters);
  QCOMPARE(seen[2], QDir::currentPath());
  QVERIFY2(cut.isEmpty(), qPrintable(cut.join(" | ")));
}

CAMERA_QTEST_MAIN(FileDialogsTest)
#include "filedialogs_test.moc"
