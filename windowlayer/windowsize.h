// Remembers a window's size between runs (QSettings, under its class name):
// the size it had when it was last hidden is given back when it opens again.
#pragma once

class QHeaderView;
class QWidget;

// Restores window's remembered size now and remembers it whenever the
// window is hidden (closing hides it).
void rememberWindowSize(QWidget *window);
// The same for its position on the screen; a position no screen shows any
// more (a monitor unplugged since) is not given back.
void rememberWindowPosition(QWidget *window);
// The same for the widths of header's columns, in a table of window.
void rememberColumnWidths(QWidget *window, QHeaderView *header);
// Moves window (a top-level window, shown or about to be) to the centre of over.
void centreOn(QWidget *window, const QWidget *over);
