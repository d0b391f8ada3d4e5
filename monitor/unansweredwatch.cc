/*
 * Inserts an error note for a sent request that got no answer. One request at most is kept in
 * waiting_, and it survives between calls, so a reply may arrive in a later batch.
 */
#include "monitor/unansweredwatch.h"

#include <QCoreApplication>
#include <QString>
#include <string>
#include <utility>

#include "camera/protocol.h"
#include "camera/trafficdecoder.h"

std::vector<camera::TrafficLine> UnansweredWatch::pass(std::vector<camera::TrafficLine> lines, int64_t nowWallUs) {
  std::vector<camera::TrafficLine> out;
  out.reserve(lines.size() + 1);
  for (camera::TrafficLine &line : lines) {
    // Any incoming bytes settle the request, even discarded ones; they aren't matched to its
    // command.
    if (line.direction == camera::LineDirection::received || line.direction == camera::LineDirection::discarded) {
      waiting_.reset();
    } else if (waiting_) {
      // Another request or a note came first, so the mark goes in ahead of it.
      out.push_back(markOf(*waiting_));
      waiting_.reset();
    }
    // Copied before the move on the next line.
    if (awaitsAnswer(line)) waiting_ = line;
    out.push_back(std::move(line));
  }
  // Both times are wall-clock microseconds, and reaching the limit exactly counts as too late.
  if (waiting_ && nowWallUs - waiting_->wallUs >= kAnswerWaitUs) {
    out.push_back(markOf(*waiting_));
    waiting_.reset();
  }
  return out;
}

bool UnansweredWatch::awaitsAnswer(const camera::TrafficLine &line) {
  // Door notices start no wait; their name is looked up once.
  static const std::string door = camera::commandName(camera::command::kDoor, 0);
  return line.direction == camera::LineDirection::sent && !line.summary && line.command != "raw" &&
         line.command != door;
}

camera::TrafficLine UnansweredWatch::markOf(const camera::TrafficLine &request) {
  camera::TrafficLine mark;
  mark.direction = camera::LineDirection::note;
  // The mark carries the times of the request, not those of the moment the wait ended.
  mark.sinceOpenUs = request.sinceOpenUs;
  mark.wallUs = request.wallUs;
  mark.operation = request.operation;
  mark.command = request.command;
  const QString what = request.command.empty() ? QCoreApplication::translate("UnansweredWatch", "请求")
                                                : QString::fromStdString(request.command);
  mark.reading = QCoreApplication::translate("UnansweredWatch", "无应答 · %1 发出后摄像头没有应答").arg(what).toStdString();
  mark.error = true;
  mark.length = 0;
  return mark;
}
