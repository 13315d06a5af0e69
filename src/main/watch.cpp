/*
 * Runs the listening loop without a screen, and prints the call log. Run loads the settings and
 * the block list once, starts the listener, then listens in turns of at most a second, so that
 * stop signals, problems of the user's command and a lost modem are noticed in between. Each known
 * caller goes through Handle, which looks the number up, passes the call to HandleCall, prints a
 * line and may start the command. Call lines go to standard output and messages to standard error,
 * so the output can be piped.
 */
#include "main/watch.h"

#include <algorithm>
#include <memory>

#include "main/call_handling.h"
#include "main/caller_lookup.h"
#include "modem/blocked_calls.h"
#include "modem/call_log.h"
#include "modem/modem_listener.h"
#include "modem/modem_params.h"
#include "modem/modem_settings.h"
#include "platform/clock.h"
#include "platform/standard_output.h"
#include "platform/event_command.h"
#include "platform/failure.h"
#include "platform/stop_signals.h"

namespace bluefern {
namespace {

// How often a wait with no call looks at the stop signals, and how often a modem that went
// away is looked for.
constexpr int kIdleWaitMs = 1000;
constexpr int kLookAgainMs = 1000;

class Watcher {
 public:
  // The request is kept by reference and must outlive the watcher. clock_ has to stay declared
  // before listener_, since members are built in that order and the listener is given *clock_.
  Watcher(Files& files, SerialPorts& ports, const WatchRequest& request)
      : files_(files), clock_(MakeSystemClock()), listener_(ports, *clock_), request_(request) {
    if (request.onCall) command_ = std::make_unique<EventCommand>(*request.onCall);
  }

  int Run();

 private:
  void Handle(const CallerId& caller);
  void Say(const std::string& message) { ErrorOutput() << "bluefern: " << message << "\n"; }
  // Sleeps ms in short steps; false once a stop signal came.
  bool Pause(int ms);
  // Looks for the modem until it is back or a stop signal comes; false for the signal.
  bool FindAgain();

  Files& files_;
  std::unique_ptr<Clock> clock_;
  ModemListener listener_;
  const WatchRequest& request_;
  std::unique_ptr<EventCommand> command_;
  ModemParams params_;
  ModemSettings settings_;
  BlockList rules_;
};

bool Watcher::Pause(int ms) {
  // The wait is rounded up to whole steps of kStopCheckMs. The signal is tested before each step
  // and once more at the end, so one that comes during the last step still counts.
  for (int slept = 0; slept < ms && !StopRequested(); slept += kStopCheckMs) {
    clock_->Pass(kStopCheckMs);
  }
  return !StopRequested();
}

bool Watcher::FindAgain() {
  Say("the modem on " + listener_.Device() +
      " went away (unplugged or switched off); waiting for it to come back");
  while (Pause(kLookAgainMs)) {
    try {
      // Starts with the settings loaded by Run, so changes made to the files meanwhile are not
      // picked up. QuitRequested is not caught here; it passes up to Run, which treats it as a
      // normal stop.
      listener_.Start(params_, settings_);
      Say("the modem on " + listener_.Device() + " is back; listening for calls again");
      return true;
    } catch (const PlatformFailure&) {
      // Not there yet, or not ready: looked for again in a moment.
    }
  }
  return false;
}

void Watcher::Handle(const CallerId& caller) {
  std::optional<CallerEntry> entry;
  try {
    // A phone book that cannot be read costs only the lookup: entry stays empty and the call is
    // handled all the same.
    entry = FindCallerInFile(files_, caller.number, request_.region);
  } catch (const PlatformFailure& failure) {
    Say(std::string(failure.what()) + " (the caller is not looked up in the phone book)");
  }
  HandledCall call = HandleCall(files_, listener_, settings_, rules_, std::move(entry),
                                request_.region, clock_->NowMs());
  for (const std::string& problem : call.problems) Say(problem);
  std::string number = CallerNumberShown(caller, call.entry);
  const std::string who = Utf8OfEntryText(CallerWho(caller, call.entry));
  // std::endl flushes after each call, so a program reading through a pipe gets the line at once.
  StandardOutput() << call.when << "  " << (number.empty() ? "-" : number) << "  " << who
                   << "  " << call.logged.done << std::endl;
  // A blocked call starts no command, and a command that cannot be started is reported without
  // ending the listening.
  if (command_ && !call.blocked) {
    try {
      command_->Start({{"BLUEFERN_CALL_TIME", call.when},
                       {"BLUEFERN_CALL_NUMBER", call.logged.number},
                       {"BLUEFERN_CALL_NAME", call.logged.networkName},
                       {"BLUEFERN_CALL_ENTRY", call.logged.entryName},
                       {"BLUEFERN_CALL_ENTRY_NUMBER", call.entry ? call.entry->phone : ""},
                       {"BLUEFERN_CALL_WHO", who}});
    } catch (const PlatformFailure& failure) {
      Say(failure.what());
    }
  }
}

int Watcher::Run() {
  try {
    LoadModemParams(files_, params_);
    settings_ = LoadModemSettings(files_);
    rules_ = LoadBlockList(files_);
    listener_.Start(params_, settings_);
  } catch (const PlatformFailure& failure) {
    Say(failure.what());
    return 1;
  } catch (const QuitRequested&) {
    // A stop signal during the start is a normal end, hence 0 and not 1.
    listener_.Drop();
    return 0;
  }
  Say("listening for calls on " + listener_.Device());
  try {
    while (!StopRequested()) {
      int due = listener_.MsUntilDue();
      // A due of 250 listens for 250 ms and one of 5000 for 1000 ms; a negative one gives the full
      // idle wait.
      Heard heard = listener_.Listen(due < 0 ? kIdleWaitMs : std::min(due, kIdleWaitMs));
      for (const std::string& noise : heard.noise) Say(noise);
      for (const CallStep& step : heard.steps) {
        if (step.callerKnown) Handle(listener_.Call().Caller());
      }
      if (command_) {
        for (const std::string& problem : command_->Reap()) Say(problem);
      }
      // Tested after the steps, so a caller heard in the same turn as the loss is still handled.
      // When FindAgain gives up because of a signal, the loop ends and Stop below still runs.
      if (heard.gone) {
        listener_.Drop();
        if (!FindAgain()) break;
      }
    }
  } catch (const QuitRequested&) {
    // A stop signal while the modem was waited on: hung up below all the same.
  } catch (const PlatformFailure& failure) {
    Say(failure.what());
    listener_.Stop(params_, settings_);
    return 1;
  }
  listener_.Stop(params_, settings_);
  Say("stopped listening (" + StopSignalName() + "); the modem is hung up and reset");
  return 0;
}

}  // namespace

int RunWatch(Files& files, SerialPorts& ports, const WatchRequest& request) {
  return Watcher(files, ports, request).Run();
}

int PrintCalls(Files& files) {
  try {
    for (const LoggedCall& call : ReadCallLog(files)) {
      std::string line;
      for (const std::string* field : {&call.when, &call.number, &call.networkName,
                                       &call.entryName, &call.done, &call.problems}) {
        // The address tells which field this is. Empty problems are left off the end of the line,
        // while any other empty field prints as "-" so that the later ones keep their place.
        if (field == &call.problems && field->empty()) break;
        line += (line.empty() ? "" : "  ") + (field->empty() ? std::string("-") : *field);
      }
      StandardOutput() << line << "\n";
    }
    StandardOutput().flush();
  } catch (const PlatformFailure& failure) {
    ErrorOutput() << "bluefern: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace bluefern
