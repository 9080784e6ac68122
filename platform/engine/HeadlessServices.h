#pragma once
// The services of a run without a machine behind it: sounds, log lines and
// web addresses are recorded, the store lives in memory. With `echoLog` the
// log lines also go to standard error.

#include "audio/Audio.h"
#include "engine/Engine.h"
#include "log/Log.h"
#include "store/Store.h"
#include "web/Web.h"

namespace eng {

struct HeadlessServices {
  explicit HeadlessServices(bool echoLog = false) : echo(echoLog) {}
  HeadlessServices(const HeadlessServices&) = delete;
  HeadlessServices& operator=(const HeadlessServices&) = delete;

  RecordingAudio audio;
  RecordingLog log;
  RecordingWebOpener web;
  MemoryBackend memory;

  LogSink& logSink() { return echo ? static_cast<LogSink&>(tee_) : log; }
  // An engine's services with these recorders and `store` (often one over
  // `memory`).
  Services with(Store& store) { return {store, audio, logSink(), web}; }

 private:
  bool echo;
  StderrLog stderr_;
  TeeLog tee_{log, stderr_};
};

}  // namespace eng
