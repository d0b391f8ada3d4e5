// Every text a window shows the operator at this moment: of each widget shown
// in it, the caption, title, entries, placeholder, tooltip and the cells and
// headers of its views; of a main window, its menus. For the language tests.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace testsupport {

struct ShownText {
  QString where;  // object name (or class) and what of it
  QString text;
};

// The ranges take in CJK punctuation and fullwidth forms besides the ideographs, so "Port"
// followed by a fullwidth colon (U+FF1A) counts although its letters are Latin. The pattern is
// static and so built once.
inline bool hasChinese(const QString &text) {
  static const QRegularExpression chinese(QStringLiteral("[\\x{3000}-\\x{303F}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
  return text.contains(chinese);
}

namespace detail {

// An object without a name goes by its class, so an unnamed label's text is listed under
// "QLabel.text".
inline QString nameOf(const QObject *object) {
  return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : object->objectName();
}

// Empty texts are dropped here, which lets the callers pass every property unchecked.
inline void addText(QList<ShownText> &out, const QObject *object, const char *what, const QString &text) {
  if (!text.isEmpty()) out.append({nameOf(object) + QLatin1Char('.') + QLatin1String(what), text});
}

// Walks the menu's actions rather than visible widgets, because a closed menu is not visible. A
// submenu is entered whether or not its action is visible; only plain actions are tested for that.
// Either the menu's own name or that of the action leading to it can leave it out.
inline void addMenu(QList<ShownText> &out, const QMenu *menu, const QStringList &skipped) {
  if (skipped.contains(menu->objectName())) return;
  addText(out, menu, "title", menu->title());
  for (const QAction *action : menu->actions()) {
    if (skipped.contains(action->objectName())) continue;
    if (action->menu())
      addMenu(out, action->menu(), skipped);
    else if (action->isVisible())
      addText(out, action, "text", action->text());
  }
}

// Reads the model, not the painted area, so cells scrolled out of sight count too. Only top-level
// rows are read, without the children of a tree.
inline void addView(QList<ShownText> &out, const QAbstractItemView *view) {
  const QAbstractItemModel *model = view->model();
  if (!model) return;
  for (int column = 0; column < model->columnCount(); ++column)
    addText(out, view, "header", model->headerData(column, Qt::Horizontal).toString());
  for (int row = 0; row < model->rowCount(); ++row)
    for (int column = 0; column < model->columnCount(); ++column)
      addText(out, view, "cell", model->index(row, column).data().toString());
}

}  // namespace detail

// menus and actions named in skipped are left out with what they hold.
inline QList<ShownText> shownTexts(const QWidget *window, const QStringList &skipped = {}) {
  QList<ShownText> out;
  detail::addText(out, window, "windowTitle", window->windowTitle());
  // findChildren gives descendants only, so the window itself is put in first.
  QList<const QWidget *> widgets{window};
  for (const QWidget *child : window->findChildren<QWidget *>()) widgets.append(child);
  for (const QWidget *w : widgets) {
    // isVisible is also false when a parent is hidden, which leaves out the pages behind the
    // current tab. A name in skipped drops that widget alone; its children have their own turn.
    if (!w->isVisible() || skipped.contains(w->objectName())) continue;
    detail::addText(out, w, "toolTip", w->toolTip());
    if (auto *label = qobject_cast<const QLabel *>(w)) detail::addText(out, w, "text", label->text());
    if (auto *button = qobject_cast<const QAbstractButton *>(w)) detail::addText(out, w, "text", button->text());
    if (auto *group = qobject_cast<const QGroupBox *>(w)) detail::addText(out, w, "title", group->title());
    if (auto *edit = qobject_cast<const QLineEdit *>(w)) {
      detail::addText(out, w, "text", edit->text());
      detail::addText(out, w, "placeholder", edit->placeholderText());
    }
    // Every entry counts, not just the current one, since opening the list would show them.
    if (auto *box = qobject_cast<const QComboBox *>(w))
      for (int i = 0; i < box->count(); ++i) detail::addText(out, w, "item", box->itemText(i));
    if (auto *view = qobject_cast<const QAbstractItemView *>(w)) detail::addView(out, view);
    if (auto *bar = qobject_cast<const QStatusBar *>(w)) detail::addText(out, w, "message", bar->currentMessage());
    if (auto *bar = qobject_cast<const QMenuBar *>(w))
      for (const QAction *action : bar->actions())
        if (action->menu()) detail::addMenu(out, action->menu(), skipped);
  }
  return out;
}

}  // namespace testsupport
