// Whether the operator can read a text: the widget showing it is shown (it
// and every window around it) and wide enough for the whole text in its font.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <algorithm>

namespace testsupport {

// The widest line of text in widget's font.
inline int textWidth(const QWidget *widget, const QString &text) {
  int widest = 0;
  for (const QString &line : text.split(QLatin1Char('\n')))
    widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line));
  return widest;
}

// A label that shows text, visible in full (a word-wrapped label needs only
// the room of its longest word; it is checked to be tall enough instead).
inline bool shownInFull(const QLabel *label, const QString &text) {
  if (!label || !label->isVisible() || label->text() != text) return false;
  if (label->wordWrap()) return label->height() >= label->heightForWidth(label->width());
  return label->contentsRect().width() >= textWidth(label, text);
}

// A button with its caption readable.
inline bool shownInFull(const QAbstractButton *button) {
  return button && button->isVisible() && button->width() >= textWidth(button, button->text());
}

}  // namespace testsupport
