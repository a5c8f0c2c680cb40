#include "front/commands.h"

#include "core/error_codes.h"
#include "core/messages.h"
#include "maint/catalog.h"
#include "maint/hex_dump.h"
#include "maint/purge.h"
#include "maint/status.h"
#include "maint/zero_disk.h"
#include "maint/zorinit.h"
#include "transfer/dos_to_zor.h"
#include "transfer/zor_to_dos.h"

CommandHandler g_command_handlers[CMD_HANDLER_COUNT] = {};
ZorinitCommandLine g_zorinit_command_line = nullptr;

void fill_handler_table() {
  // ZORINIT parses options of its own and runs through its own entry; the menu joins with the
  // menu interface.
  g_command_handlers[CMD_ZOR2DOS] = zor2dos_command;
  g_command_handlers[CMD_DOS2ZOR] = dos2zor_command;
  g_command_handlers[CMD_ZORCAT] = catalog_command;
  g_command_handlers[CMD_ZORPURGE] = purge_command;
  g_command_handlers[CMD_ZERODISK] = zero_disk_command;
  g_command_handlers[CMD_ZORSTATUS] = status_command;
  g_command_handlers[CMD_HEXDUMP] = hex_dump_command;
  g_zorinit_command_line = zorinit_command_line;
}

int run_handler(int command) {
  int result = g_command_handlers[command]();
  // An interrupt signal cuts short a write that waits for a slow reader: the output device did
  // not fail, the user stopped the command.
  if (result == ERR_OUTPUT_DEVICE) poll_abort();
  if ((result >= 0 || result == ERR_OUTPUT_DEVICE) && g_abort == ABORT_USER) result = ERR_ABORTED;
  return result;
}
