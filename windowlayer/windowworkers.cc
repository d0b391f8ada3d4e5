#include "windowlayer/windowworkers.h"

#include <QDebug>
#include <QMetaObject>
#include <QRunnable>
#include <QString>
#include <QThreadPool>
#include <atomic>

#include "windowlayer/camerahost.h"
#include "windowlayer/interfaceexchange.h"

namespace {

// Whatever the interface thread wrote before it started a task is visible to
// the task. The pool already orders it, with its own synchronisation inside
// Qt; this release and acquire state the same order where ThreadSanitizer
// sees it.
std::atomic<unsigned> tasksStarted{0};

}  // namespace

// One task of the pool: runs the holder's oldest job. A plain pointer: the
// queued job keeps the holder alive until it has run.
class WindowWorkers::Task : public QRunnable {
 public:
  explicit Task(WindowWorkers *holder) : holder(holder) {}
  void run() override {
    tasksStarted.load(std::memory_order_acquire);
    holder->runJob();
  }

 private:
  WindowWorkers *holder;
};

// Lives on the window's thread as its child; a queued call of deliverAll
// wakes the holder there. Knows the holder weakly: it never keeps it alive.
class WindowWorkers::Mailbox : public QObject {
  Q_OBJECT

 public:
  Mailbox(QObject *window, std::weak_ptr<WindowWorkers> holder) : QObject(window), holder(std::move(holder)) {}

  Q_INVOKABLE void deliverAll() {
    if (std::shared_ptr<WindowWorkers> workers = holder.lock()) workers->deliverAll();
  }

 private:
  std::weak_ptr<WindowWorkers> holder;
};

std::shared_ptr<WindowWorkers> WindowWorkers::create(QObject *window) {
  auto workers = std::make_shared<WindowWorkers>(Passkey{}, CameraHost::workerPool(window));
  workers->mailbox = new Mailbox(window, workers);
  return workers;
}

void WindowWorkers::startExchange(CameraSp &camera, std::function<void(CameraSp &)> steps,
                                  std::function<void(const ExchangeOutcome &)> ended) {
  CameraSp *cam = &camera;
  start([self = this, cam, steps = std::move(steps)] {  // the job keeps the holder alive
    return runWindowExchange(*cam, self->workStop, [&] { steps(*cam); });
  },
        std::move(ended));
}

void WindowWorkers::queueJob(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    jobs.push_back(std::move(job));
    ++running;
  }
  // One pool task per job; which job a task runs is decided under the lock.
  auto *task = new Task(this);
  tasksStarted.fetch_add(1, std::memory_order_release);
  pool.start(task);
}

void WindowWorkers::runJob() {
  std::function<void()> job;
  {
    std::lock_guard<std::mutex> lock(mutex);
    job = std::move(jobs.front());
    jobs.pop_front();
  }
  try {
    job();
  } catch (...) {
    qDebug().noquote() << "worker failed: the job raised";
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The last job gone: what comes next starts unstopped.
    if (--running == 0) workStop.clear();
    allEnded.notify_all();
  }
  // The job may hold the last reference to this holder: it goes last.
}

void WindowWorkers::stop() {
  std::lock_guard<std::mutex> lock(mutex);
  if (running == 0) return;
  workStop.request();
}

void WindowWorkers::post(std::function<void()> call) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!mailbox) return;
  deliveries.push_back(std::move(call));
  QMetaObject::invokeMethod(mailbox, "deliverAll", Qt::QueuedConnection);
}

void WindowWorkers::deliverAll() {
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard<std::mutex> lock(mutex);
    calls.swap(deliveries);
  }
  for (std::function<void()> &call : calls) call();
}

void WindowWorkers::windowGone() {
  std::lock_guard<std::mutex> lock(mutex);
  mailbox = nullptr;
  deliveries.clear();
  if (running > 0) workStop.request();
}

bool WindowWorkers::windowAlive() const {
  std::lock_guard<std::mutex> lock(mutex);
  return mailbox != nullptr;
}

void WindowWorkers::waitForAll() {
  std::unique_lock<std::mutex> lock(mutex);
  allEnded.wait(lock, [this] { return running == 0; });
}

void WindowWorkers::stopAndWaitForAll() {
  std::unique_lock<std::mutex> lock(mutex);
  if (running > 0) workStop.request();
  allEnded.wait(lock, [this] { return running == 0; });
}

#include "windowworkers.moc"
