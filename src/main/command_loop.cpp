#include "main/command_loop.h"

#include "main/erase_entry.h"
#include "main/record_commands.h"
#include "main/sort_command.h"
#include "modem/dial_number.h"
#include "modem/modem_dialog.h"
#include "platform/keys.h"
#include "reports/query.h"
#include "toolkit/choice_wait.h"

namespace bluefern {
void CommandLoop::Run(BrowseState& state, int& ExitFlag) {
  bool ended = false;
  while (!ended) {
    ws_.ui.platform.MouseShow();
    std::string key = WaitForKey();
    ws_.ui.platform.MouseHide();
    ended = Dispatch(key, state, ExitFlag);
  }
}

std::string CommandLoop::WaitForKey() {
  Platform& platform = ws_.ui.platform;
  for (;;) {
    std::string key = UpperKey(platform.PollKey());
    if (platform.PointerPresent()) {
      PointerReading pointer = platform.MouseState();
      if (pointer.buttons == kLeftButtonAlone) {
        key = ResolveKey(key, pointer.x, pointer.y, pointer.buttons);
        // One press acts once: a left press, on a button or not, is waited out. Other
        // buttons are ignored and never hold up the loop or its clock.
        WaitForRelease(platform);
      }
    }
    ticker_.Tick(platform);
    if (!key.empty()) return key;
    platform.Idle();
  }
}

bool CommandLoop::Dispatch(const std::string& key, BrowseState& state, int& ExitFlag) {
  std::optional<Command> command = CommandForKey(key);
  if (!command) return false;
  // Commands that need an entry do nothing at all, not even the pressed look, on the
  // bottom-of-file row.
  bool needsEntry = *command == Command::kChange || *command == Command::kErase ||
                    *command == Command::kMore || *command == Command::kDial;
  if (needsEntry && !state.EntrySelected()) return false;

  switch (*command) {
    case Command::kQuery:
      Pressed(*command);
      ws_.ui.platform.CloseAllFiles();
      RunQuery(ws_.ui, ws_.FailureFlag);
      ws_.ReopenPhoneBook(state);
      ws_.RepaintMainScreen(state);
      return false;
    case Command::kSort:
      Pressed(*command);
      SortByField(ws_, state);
      ws_.screen.DrawListPanel();
      ws_.screen.DrawButtons();
      ws_.ReopenPhoneBook(state);
      ws_.list.DrawList(state.SelRow, state.PageCount);
      return false;
    case Command::kParms:
      Pressed(*command);
      ws_.ui.platform.CloseAllFiles();
      EditModemParms(ws_.ui);
      ws_.ReopenPhoneBook(state);
      ws_.RepaintMainScreen(state);
      ws_.ui.platform.MouseShow();
      return false;
    case Command::kDial: {
      Pressed(*command);
      const PhoneRecord& entry = ws_.book.Slot(state.SelRow);
      std::string number(entry.Phone.data(), entry.Phone.size());
      ws_.ui.platform.CloseAllFiles();
      DialNumber(ws_.ui, ws_.FailureFlag, number);
      ws_.ReopenPhoneBook(state);
      ws_.RepaintMainScreen(state);
      ws_.ui.platform.MouseShow();
      return false;
    }
    case Command::kChange:
      Pressed(*command);
      ChangeCommand(ws_, state);
      return false;
    case Command::kInsert:
      Pressed(*command);
      InsertRecord(ws_, state);
      return false;
    case Command::kErase:
      Pressed(*command);
      EraseEntry(ws_, state);
      return false;
    case Command::kEsc:
      Pressed(*command);
      ExitFlag = 1;
      return true;
    case Command::kUp:
    case Command::kDown:
    case Command::kPgUp:
    case Command::kPgDn:
      Pressed(*command);
      if (*command == Command::kUp) ws_.list.MoveUp(state);
      if (*command == Command::kDown) ws_.list.MoveDown(state);
      if (*command == Command::kPgUp) ws_.list.PageUp(state);
      if (*command == Command::kPgDn) ws_.list.PageDown(state);
      ws_.screen.DrawCommandButton(*command, false);
      return false;
    case Command::kMore:
      Pressed(*command);
      ViewRecord(ws_, state.SelRow);
      ws_.RepaintMainScreen(state);
      return false;
  }
  return false;
}

}  // namespace bluefern
