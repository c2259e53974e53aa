/*
 * Turns what the game asks of the outside world into JSON objects stamped with the clock's time,
 * and keeps them in order until take empties the list. LoggedFrontend writes an event before it
 * passes the call on, so a sound that fails to open is logged as well. Every event goes through
 * add, which also tells onEvent.
 */
#include "core/report/event_log.h"

#include "core/report/state_json.h"
#include "core/shell/shell.h"

namespace rindel::report {

void EventLog::add(std::string json, Kind kind) {
  // Drops the oldest 50000 in one go, so the cost of moving the rest down is not paid on every add
  // once the list is full.
  if (events_.size() >= kMaxEvents) events_.erase(events_.begin(), events_.begin() + kMaxEvents / 2);
  events_.push_back(std::move(json));
  // The listener gets a reference into events_, good only until the list changes, so it must copy
  // what it keeps.
  if (onEvent) onEvent(events_.back(), kind);
}

void EventLog::sound(SoundPlayer player, const char* op, const std::string& file) {
  std::string json = "{\"t\": " + std::to_string(clock_()) + ", \"event\": \"sound\", \"player\": \"" +
                     playerName(player) + "\", \"op\": \"" + op + "\"";
  if (!file.empty()) json += ", \"file\": " + quote(file);
  add(json + "}");
}

void EventLog::dialog(Screen form) {
  add("{\"t\": " + std::to_string(clock_()) + ", \"event\": \"dialog\", \"form\": \"" + formName(form) + "\"}");
}

void EventLog::closed(Screen form) {
  add("{\"t\": " + std::to_string(clock_()) + ", \"event\": \"closed\", \"form\": \"" + formName(form) + "\"}");
}

void EventLog::message(const std::string& text) {
  add("{\"t\": " + std::to_string(clock_()) + ", \"event\": \"message\", \"text\": " + quote(text) + "}");
}

void EventLog::refused(const std::string& command) {
  add("{\"t\": " + std::to_string(clock_()) + ", \"event\": \"refused\", \"command\": " + quote(command) + "}",
      Kind::Refusal);
}

void EventLog::refused(const std::string& command, const char* reason) {
  // The reason goes in without escaping, so it must be plain text with no quotes or backslashes.
  add("{\"t\": " + std::to_string(clock_()) + ", \"event\": \"refused\", \"command\": " + quote(command) +
      ", \"reason\": \"" + reason + "\"}",
      Kind::Refusal);
}

std::vector<std::string> EventLog::take() {
  std::vector<std::string> out;
  out.swap(events_);
  return out;
}

void LoggedFrontend::showResultDialog(Screen dialog) {
  log_.dialog(dialog);
  inner_.showResultDialog(dialog);
  // Written when the inner call returns, with the clock read again.
  log_.closed(dialog);
}

void LoggedFrontend::showMessage(const std::string& text) {
  log_.message(text);
  inner_.showMessage(text);
}

bool LoggedFrontend::openPlayer(SoundPlayer player, const std::string& path, std::string& error) {
  log_.sound(player, "open", baseName(path));
  return inner_.openPlayer(player, path, error);
}

void LoggedFrontend::rewindPlayer(SoundPlayer player) {
  log_.sound(player, "rewind");
  inner_.rewindPlayer(player);
}

void LoggedFrontend::playPlayer(SoundPlayer player) {
  log_.sound(player, "play");
  inner_.playPlayer(player);
}

void LoggedFrontend::stopPlayer(SoundPlayer player) {
  log_.sound(player, "stop");
  inner_.stopPlayer(player);
}

}  // namespace rindel::report
