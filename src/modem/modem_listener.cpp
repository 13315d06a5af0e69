#include "modem/modem_listener.h"

#include <algorithm>

#include "modem/modem_command.h"
#include "platform/devices/bounded_write.h"
#include "platform/failure.h"
#include "platform/stop_signals.h"

namespace bluefern {
namespace {

// A stop signal ends a wait for the modem as it ends every wait for a peer.
void QuitIfStopRequested() {
  if (StopRequested()) throw QuitRequested{};
}

}  // namespace

void ModemListener::Start(const ModemParams& params, const ModemSettings& settings) {
  LineCheck check = CheckLine(params);
  if (!check.settings) {
    throw PlatformFailure(std::string(kModemParamsName) + ": " + check.problem + "; set it with Parms (" +
                          check.advice + ")");
  }
  device_ = ports_.Device(check.settings->Port());
  line_ = &ports_.Listen(*check.settings);
  lines_.Clear();
  pending_.clear();
  try {
    Reinitialise(params, settings);
  } catch (...) {
    Drop();
    throw;
  }
}

void ModemListener::Reinitialise(const ModemParams& params, const ModemSettings& settings) {
  if (!params.ResetCommand.empty()) {
    Command(params.ResetCommand, "check that the modem is switched on, on this port, at " +
                                     params.BaudRate + " bits per second (Parms)");
  }
  Command(settings.CallerIdCommand,
          "set CallerIdCommand in " + std::string(kModemSettingsName) +
              " to this modem's caller-ID command (AT+VCID=1, AT#CID=1, AT%CCID=1, AT*ID1)");
}

void ModemListener::Command(const std::string& command, const std::string& advice) {
  const std::string sent = Sendable(command);
  line_->Write(sent + "\r");
  // Real time: the headless run's virtual clock does not move while the modem is waited on.
  const SteadyClock::time_point deadline = DeadlineIn(kModemAnswerLimitMs);
  while (MsLeft(deadline) > 0) {
    QuitIfStopRequested();
    SerialInput input = line_->Read(std::min(kStopCheckMs, MsLeft(deadline)));
    if (input.gone) throw PlatformFailure("serial port " + device_ + " went away while " + sent + " was sent");
    std::vector<std::string> lines = lines_.Take(input.bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ModemReport report = ReadModemReport(lines[i]);
      if (report.kind == ReportKind::kOk) {
        // What came after the answer is the modem's news: Listen reads it.
        pending_.insert(pending_.end(), lines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        lines.end());
        return;
      }
      if (report.kind == ReportKind::kError) {
        throw PlatformFailure("the modem on " + device_ + " refused " + sent + "; " + advice);
      }
      // A ring or a report meanwhile belongs to a call: it is kept for Listen.
      if (report.kind != ReportKind::kOther) pending_.push_back(lines[i]);
    }
  }
  throw PlatformFailure("the modem on " + device_ + " did not answer " + sent + " within " +
                        std::to_string(kModemAnswerLimitMs / 1000) + " seconds; " + advice);
}

void ModemListener::Feed(const std::string& bytes, Heard& heard) {
  std::vector<std::string> lines = std::move(pending_);
  pending_.clear();
  for (std::string& line : lines_.Take(bytes)) lines.push_back(std::move(line));
  for (const std::string& line : lines) {
    ModemReport report = ReadModemReport(line);
    if (report.kind == ReportKind::kNoise) {
      heard.noise.push_back("the modem on " + device_ + " sent " + report.problem);
      continue;
    }
    CallStep step = call_.Take(report, clock_.NowMs());
    if (step.callerKnown || step.rang || step.ended) heard.steps.push_back(step);
  }
}

Heard ModemListener::Listen(int waitMs) {
  Heard heard;
  SerialInput input = line_->Read(pending_.empty() ? waitMs : 0);
  // What came before the device went away is the modem's last news all the same.
  Feed(input.bytes, heard);
  if (input.gone) {
    heard.gone = true;
    return heard;
  }
  CallStep step = call_.Tick(clock_.NowMs());
  if (step.callerKnown || step.ended) heard.steps.push_back(step);
  return heard;
}

int ModemListener::MsUntilDue() const {
  std::int64_t due = call_.MsUntilDue(clock_.NowMs());
  return due < 0 ? -1 : static_cast<int>(due);
}

bool ModemListener::AwaitAnswer(int limitMs, bool okOnly) {
  const SteadyClock::time_point deadline = DeadlineIn(limitMs);
  while (MsLeft(deadline) > 0) {
    QuitIfStopRequested();
    SerialInput input = line_->Read(std::min(kStopCheckMs, MsLeft(deadline)));
    if (input.gone) return false;
    for (const std::string& line : lines_.Take(input.bytes)) {
      ReportKind kind = ReadModemReport(line).kind;
      if (kind == ReportKind::kOk || (!okOnly && (kind == ReportKind::kOther ||
                                                  kind == ReportKind::kError))) {
        return true;
      }
    }
  }
  return false;
}

void ModemListener::Block(const ModemSettings& settings) {
  line_->Write(Sendable(settings.BlockAnswer) + "\r");
  // The answer is under way once the modem has gone off hook; a byte sent now would stop it
  // before the caller's side sees the call taken, so the modem's word (CONNECT, NO CARRIER)
  // or a moment is waited for. A byte that stops the answer is taken as that alone: the
  // hang-up is sent until the modem says OK to it.
  AwaitAnswer(kModemAnswerLimitMs, false);
  for (int attempt = 0; attempt < 2; ++attempt) {
    line_->Write(Sendable(settings.BlockHangUp) + "\r");
    if (AwaitAnswer(kModemAnswerLimitMs, true)) return;
  }
}

void ModemListener::Stop(const ModemParams& params, const ModemSettings& settings) {
  if (!line_) return;
  try {
    line_->Write(Sendable(settings.BlockHangUp) + "\r");
    if (!params.ResetCommand.empty()) line_->Write(Sendable(params.ResetCommand) + "\r");
  } catch (const PlatformFailure&) {
    // Gone or stalled: closing is all that is left to do.
  }
  line_ = nullptr;
  ports_.StopListening();
}

void ModemListener::Drop() {
  line_ = nullptr;
  ports_.StopListening();
}

}  // namespace bluefern
