#include "sim/commands.h"

namespace sim {

CommandTable buildCommandTable(Model model) {
  CommandTable table;
  installLinkCommands(table, model);
  installUploadCommands(table, model);
  return table;
}

}  // namespace sim
