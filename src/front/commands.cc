#include "front/commands.h"

CommandHandler g_command_handlers[CMD_HANDLER_COUNT] = {};
ZorinitCommandLine g_zorinit_command_line = nullptr;
MenuEntry g_menu_entry = nullptr;

void fill_handler_table() {
  // Each command's handler joins the table here as its subsystem lands.
  for (auto& handler : g_command_handlers) handler = nullptr;
  g_zorinit_command_line = nullptr;
  g_menu_entry = nullptr;
}
