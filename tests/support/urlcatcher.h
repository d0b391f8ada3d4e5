// Takes the file URLs the desktop is asked to open while it lives, in place
// of the desktop. A window test lists this header among its sources (moc).
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace testsupport {

class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  UrlCatcher() { QDesktopServices::setUrlHandler("file", this, "open"); }
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("file"); }

  QList<QUrl> urls;

 public slots:
  void open(const QUrl &url) { urls.append(url); }
};

}  // namespace testsupport
