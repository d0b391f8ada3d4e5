// Heartbeat: the camera answers command 0x01 with the data byte 0x01.
#include "sim/commands.h"

namespace sim {

void installLinkCommands(CommandTable &table, Model model) {
  if (model == Model::kolva) return;  // the Kolva camera speaks only its own dialect
  table.camera[0x01] = [](Exchange &ex) { ex.reply(Bytes{0x01}); };
}

}  // namespace sim
