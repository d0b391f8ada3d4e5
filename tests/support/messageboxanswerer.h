// Answers the message boxes that open while it lives, so that a window test
// never blocks on one: a timer looks for a shown QMessageBox, notes its text
// and clicks its button.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace testsupport {

class MessageBoxAnswerer : public QObject {
 public:
  // How often shown boxes are looked for.
  static constexpr int kPeriodMs = 20;

  // The button to click; a box without it gets its first button clicked.
  explicit MessageBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer_(answer) {
    connect(&timer_, &QTimer::timeout, this, &MessageBoxAnswerer::answerShownBoxes);
    timer_.start(kPeriodMs);
  }

  // The texts of the boxes answered, in order.
  const QStringList &texts() const { return texts_; }
  void clear() { texts_.clear(); }

 private:
  void answerShownBoxes() {
    for (QWidget *window : QApplication::topLevelWidgets()) {
      auto *box = qobject_cast<QMessageBox *>(window);
      if (!box || !box->isVisible() || box == lastAnswered_) continue;
      lastAnswered_ = box;
      texts_.append(box->text());
      QAbstractButton *button = box->button(answer_);
      if (!button && !box->buttons().isEmpty()) button = box->buttons().first();
      if (button) button->click();
    }
  }

  QMessageBox::StandardButton answer_;
  QTimer timer_;
  QStringList texts_;
  QPointer<QMessageBox> lastAnswered_;
};

}  // namespace testsupport
