#pragma once
// The script driver: one command a line, each printing command writes one
// JSON object on one line. docs/driver.md describes the protocol.

#include <fstream>
#include <functional>
#include <iosfwd>
#include <string>

#include "Session.h"
#include "audio/Audio.h"
#include "log/Log.h"
#include "web/Web.h"

namespace vk {

struct Recorders {
  eng::RecordingAudio& audio;
  eng::RecordingLog& log;
  eng::RecordingWebOpener& web;
};

// The script's input: standard input for "-", else the file, opened into
// `file`. Null (with a message on standard error) when it cannot be read.
std::istream* openScript(const std::string& path, std::ifstream& file);

class ScriptRunner {
 public:
  ScriptRunner(Session& session, Recorders rec, std::ostream& out) : session_(session), rec_(rec), out_(out) {}

  // Runs every line; returns the exit code (0, or 2 after a bad line).
  int run(std::istream& in);
  // Runs one line (1-based number for messages); false after an error, which
  // has been printed.
  bool line(const std::string& text, int number);

  // Writes a PNG of the current frame, at width×height pixels when they are
  // not 0 (else the front-end's own size); set by front-ends that can draw.
  std::function<bool(const std::string& file, int width, int height, std::string& error)> screenshot;

 private:
  bool fail(const std::string& message, int number);
  bool pointer(const std::string& verb, const std::string& name, int number);

  Session& session_;
  Recorders rec_;
  std::ostream& out_;
};

}  // namespace vk
