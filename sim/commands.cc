/*
 * Runs one empty table through the installers in turn; for the Kolva model the link, device and
 * property installers add nothing.
 */
#include "sim/commands.h"

namespace sim {

CommandTable buildCommandTable(Model model) {
  CommandTable table;
  installLinkCommands(table, model);
  installKolvaCommands(table, model);
  installDeviceCommands(table, model);
  installPropertyCommands(table, model);
  installOriginPictureCommands(table, model);
  installV1PictureCommands(table, model);
  installUploadCommands(table, model);
  return table;
}

}  // namespace sim
