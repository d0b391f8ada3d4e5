// Remembers a window's size between runs (QSettings, under its class name):
// the size it had when it was last hidden is given back when it opens again.
#pragma once

class QWidget;

// Restores window's remembered size now and remembers it whenever the
// window is hidden (closing hides it).
void rememberWindowSize(QWidget *window);
