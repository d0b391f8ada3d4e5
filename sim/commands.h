// The simulated camera's command handlers, one install function per concern.
// Each adds the commands of its concern for the model to the table.
#pragma once

#include "sim/camerasim.h"

namespace sim {

void installLinkCommands(CommandTable &table, Model model);
void installKolvaCommands(CommandTable &table, Model model);
void installDeviceCommands(CommandTable &table, Model model);
void installPropertyCommands(CommandTable &table, Model model);
void installOriginPictureCommands(CommandTable &table, Model model);
void installV1PictureCommands(CommandTable &table, Model model);
void installUploadCommands(CommandTable &table, Model model);

}  // namespace sim
