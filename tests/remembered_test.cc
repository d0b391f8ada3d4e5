// What the tool remembers between runs (in the test's private settings
// folder), and Qt's own texts in Chinese.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include "app/uilanguage.h"
#include "dialogs/setpwmheat.h"
#include "support/filedialoganswerer.h"
#include "support/mainwindowdriver.h"
#include "support/qtestmain.h"
#include "support/testfiles.h"

class RememberedTest : public QObject {
  Q_OBJECT

 private slots:
  void aSecondWindowStartsWithTheLastChoices();
  void settingsWindowsKeepTheirSize();
  void standardButtonsSpeakChinese();
};

// The first window: Orlo at 0x2A, 115200 baud, an app file from one folder
// and a model file from another, a model name, a size. The second, started
// after the first is gone, shows them all and opens its protocol window on them.
void RememberedTest::aSecondWindowStartsWithTheLastChoices() {
  QDir().mkpath("apps");
  QDir().mkpath("models");
  const QString app = QDir::current().absoluteFilePath(
      QString::fromStdString(testsupport::writeFile("apps/app.bin", testsupport::testFile(100))));
  const QString model = QDir::current().absoluteFilePath(
      QString::fromStdString(testsupport::writeFile("models/m.bin", testsupport::testFile(100))));
  {
    testsupport::MainWindowDriver drive;
    testsupport::FileDialogAnswerer files;
    // Choosing files needs an open port: the camera's is the first listed.
    drive.startSim(sim::Model::orlo);
    drive.openWindow();
    SetCameraProtocol *protocol = drive.protocolWindow();
    QVERIFY(protocol);
    testsupport::clickRadioButton(protocol->findChild<QRadioButton *>("rb_orlo"));
    protocol->findChild<QSpinBox *>("hex_sb")->setValue(0x2A);
    QTest::mouseClick(protocol->findChild<QPushButton *>("btn_confirm"), Qt::LeftButton);
    QTRY_VERIFY(!drive.window->findChild<SetCameraProtocol *>());
    drive.widget<QComboBox>("sel_baund")->setCurrentText("115200");
    drive.widget<QLineEdit>("et_modelname")->setText("model_v7");
    drive.window->resize(900, 700);
    drive.click("btn_open");
    QVERIFY(drive.portOpen());
    files.choose(app);
    drive.click("btn_apppath");
    files.choose(model);
    drive.click("btn_modelpath");
    drive.window->close();
  }

  MainWindow second;
  second.show();
  QCOMPARE(second.findChild<QComboBox *>("sel_baund")->currentText(), QString("115200"));
  QCOMPARE(second.findChild<QLabel *>("label_slaveinfo")->text(), QString("当前从机地址:42 · Orlo"));
  QCOMPARE(second.findChild<QLineEdit *>("et_modelname")->text(), QString("model_v7"));
  QCOMPARE(second.size(), QSize(900, 700));
  SetCameraProtocol *protocol = nullptr;
  QTRY_VERIFY((protocol = second.findChild<SetCameraProtocol *>()) && protocol->isVisible());
  QVERIFY(protocol->findChild<QRadioButton *>("rb_orlo")->isChecked());
  QCOMPARE(protocol->findChild<QSpinBox *>("hex_sb")->value(), 0x2A);
  // Closing it with the same model keeps the remembered baud rate.
  QTest::mouseClick(protocol->findChild<QPushButton *>("btn_confirm"), Qt::LeftButton);
  QTRY_VERIFY(!second.findChild<SetCameraProtocol *>());
  QCOMPARE(second.findChild<QComboBox *>("sel_baund")->currentText(), QString("115200"));

  // Each picker starts in the folder its kind of file came from.
  testsupport::FileDialogAnswerer files;
  files.cancel();
  files.cancel();
  for (const char *picker : {"btn_apppath", "btn_modelpath"}) {
    auto *button = second.findChild<QPushButton *>(picker);
    button->setEnabled(true);  // the port is closed; the dialog is what is looked at
    QTest::mouseClick(button, Qt::LeftButton);
  }
  QCOMPARE(files.folders(), (QStringList{QDir::current().absoluteFilePath("apps"),
                                         QDir::current().absoluteFilePath("models")}));
}

void RememberedTest::settingsWindowsKeepTheirSize() {
  testsupport::MainWindowDriver drive;
  QVERIFY(drive.startWindowWithDefaults());
  drive.trigger("actionPwmHeatSet");
  QWidget *heat = drive.window->findChild<SetPwmHeat *>();
  QVERIFY(heat);
  heat->resize(520, 410);
  heat->close();
  QTRY_VERIFY(!drive.window->findChild<SetPwmHeat *>());
  drive.trigger("actionPwmHeatSet");
  QTRY_VERIFY(drive.window->findChild<SetPwmHeat *>());
  QCOMPARE(drive.window->findChild<SetPwmHeat *>()->size(), QSize(520, 410));
}

void RememberedTest::standardButtonsSpeakChinese() {
  QVERIFY(installLanguage(*QCoreApplication::instance(), camera::Language::zh));
  QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
  QCOMPARE(box.button(QMessageBox::Yes)->text(), QString("是(&Y)"));
  QCOMPARE(box.button(QMessageBox::No)->text(), QString("否(&N)"));
}

CAMERA_QTEST_MAIN(RememberedTest)
#include "remembered_test.moc"
