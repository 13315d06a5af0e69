/*
 * Takes one command after another from keyboard or pointer until Esc ends the loop. A left click
 * is turned into a key, so from WaitForKey on both kinds of input follow the same path into
 * Dispatch. Dispatch first drops keys without a command and commands that cannot apply, then shows
 * the button pressed and acts. The BrowseState handed in carries the page and the selection from
 * one command to the next.
 */
#include "main/command_loop.h"

#include "main/erase_entry.h"
#include "main/record_commands.h"
#include "main/sort_command.h"
#include "modem/dial_number.h"
#include "modem/modem_dialog.h"
#include "platform/standard_output.h"
#include "platform/display/keys.h"
#include "platform/display/pointer_guard.h"
#include "reports/query.h"
#include "toolkit/choice_wait.h"

namespace bluefern {

void CommandLoop::Run(BrowseState& state) {
  ExitFlag next = ExitFlag::kGoOn;
  while (next == ExitFlag::kGoOn) {
    // Every command ends at the level it began with, the pointer hidden.
    ws_.ui.platform.CheckPointerLevel(kPointerHiddenLevel, "the start of a command wait");
    PointerShown shown(ws_.ui.platform);
    std::string key = WaitForKey();
    // The pointer is hidden before Dispatch draws anything, and the next round's level check
    // expects it hidden.
    shown.End();
    next = Dispatch(key, state);
  }
}

std::string CommandLoop::WaitForKey() {
  Platform& platform = ws_.ui.platform;
  for (;;) {
    std::string key = UpperKey(platform.PollKey());
    if (platform.PointerPresent()) {
      PointerReading pointer = platform.MouseState();
      if (pointer.LeftAlone()) {
        key = ResolveKey(key, pointer);
        // One press acts once: a left press, on a button or not, is waited out. Other
        // buttons are ignored and never hold up the loop or its clock.
        WaitForRelease(platform);
      }
    }
    // The clock is ticked before the key is handed back, so even the pass that yields a key keeps
    // it current. An empty key means nothing was pressed, and only then does the loop idle.
    ticker_.Tick(platform);
    if (!key.empty()) return key;
    platform.Idle();
  }
}

void CommandLoop::WithFilesClosed(BrowseState& state, const std::function<void()>& command) {
  ws_.ui.platform.CloseAllFiles();
  command();
  ws_.ReopenPhoneBook(state);
  ws_.RepaintMainScreen(state);
}

ExitFlag CommandLoop::Dispatch(const std::string& key, BrowseState& state) {
  std::optional<Command> command = CommandForKey(key);
  if (!command) return ExitFlag::kGoOn;
  // Commands that need an entry do nothing at all, not even the pressed look, on the
  // bottom-of-file row.
  bool needsEntry = *command == Command::kChange || *command == Command::kErase ||
                    *command == Command::kMore || *command == Command::kDial;
  if (needsEntry && !state.EntrySelected()) return ExitFlag::kGoOn;
  // A phone book that may only be read refuses a change before anything is typed for it.
  bool changesBook = *command == Command::kInsert || *command == Command::kChange ||
                     *command == Command::kErase || *command == Command::kSort;
  if (changesBook && !ws_.book.ReadOnly().empty()) {
    ErrorOutput() << "bluefern: " << ButtonFor(*command).look.label << " refused: "
                  << kPhoneBookName << " is read-only (" << ws_.book.ReadOnly()
                  << "); make it writable to change it\n";
    return ExitFlag::kGoOn;
  }

  Pressed(*command);
  switch (*command) {
    case Command::kQuery:
      WithFilesClosed(state, [&] { RunQuery(ws_.ui, ws_.FailureFlag, ws_.region); });
      break;
    case Command::kSort:
      // The order counts: DrawListPanel wipes the rows, and the phone book is reopened before
      // DrawList, so that the rows drawn are those of the reopened book and the selection in
      // state.
      SortByField(ws_);
      ws_.screen.DrawListPanel();
      ws_.screen.DrawButtons();
      ws_.ReopenPhoneBook(state);
      ws_.list.DrawList(state.SelRow, state.PageCount);
      break;
    case Command::kParms:
      WithFilesClosed(state, [&] { EditModemParms(ws_.ui); });
      break;
    case Command::kDial: {
      const PhoneRecord& entry = ws_.book.Slot(state.SelRow);
      // Phone and country are copied while the book is still open, since entry refers to the
      // book's own slot and the files are closed before the dialing starts. The lambda may hold
      // the copies by reference because WithFilesClosed runs it before returning.
      std::string number(entry.Phone.data(), entry.Phone.size());
      std::string country(entry.Country.data(), entry.Country.size());
      WithFilesClosed(state,
                      [&] { DialNumber(ws_.ui, ws_.FailureFlag, number, ws_.region, country); });
      break;
    }
    case Command::kChange:
      ChangeCommand(ws_, state);
      break;
    case Command::kInsert:
      InsertRecord(ws_, state);
      break;
    case Command::kErase:
      EraseEntry(ws_, state);
      break;
    case Command::kEsc:
      // The one way to kExit; the button stays pressed.
      return ExitFlag::kExit;
    case Command::kUp:
      ws_.list.MoveUp(state);
      // Moving the selection redraws no button column here, so this one button is raised on its
      // own.
      ws_.screen.DrawCommandButton(*command, false);
      break;
    case Command::kDown:
      ws_.list.MoveDown(state);
      ws_.screen.DrawCommandButton(*command, false);
      break;
    case Command::kPgUp:
      ws_.list.PageUp(state);
      ws_.screen.DrawCommandButton(*command, false);
      break;
    case Command::kPgDn:
      ws_.list.PageDown(state);
      ws_.screen.DrawCommandButton(*command, false);
      break;
    case Command::kMore:
      ViewRecord(ws_, state.SelRow);
      ws_.RepaintMainScreen(state);
      break;
  }
  return ExitFlag::kGoOn;
}

}  // namespace bluefern
