#pragma once
// What every game component shares: quick access to the engine's services and
// the few idioms the components repeat (show/hide, one-shot sounds, the
// message line, the tap pulse).

#include <cstdint>
#include <initializer_list>
#include <string>

#include "Common/SaveKeys.h"
#include "audio/Audio.h"
#include "engine/Engine.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace game {

using eng::Label;
using eng::Object;
using eng::Routine;
using eng::SoundSource;
using eng::wait;

class GameComponent : public eng::Component {
 protected:
  static void show(Object* o) { o->show(); }
  static void hide(Object* o) { o->hide(); }
  static void play(SoundSource* s) { s->play(); }
  static void stop(SoundSource* s) { s->stop(); }

  void log(const std::string& line) { engine().log(line); }
  // Every read of a save key goes through here: a value the game never writes
  // reads as its safe meaning (keys::meaning).
  int32_t readKey(const char* key, int32_t fallback = 0) {
    return keys::meaning(key, engine().store().read(key, fallback));
  }
  void writeKey(const char* key, int32_t value) { engine().store().write(key, value); }
  void flush() { engine().store().flush(); }

  // Takes the sound sources of this component's own object, in their order,
  // into the given fields; sources beyond the object's count stay null.
  void takeSoundSources(std::initializer_list<SoundSource**> fields);

  // Writes `text` on the message line: the label on `box` becomes the
  // component's `label` field, then gets the text.
  static void setMessage(Object* box, Label*& label, const std::string& text) {
    label = box->label.get();
    label->text = text;
  }

  // Tint helpers: images keep their red, green and blue while alpha changes.
  static eng::Color tintOf(Object* o) { return o->image->tint; }
  static void setTint(Object* o, eng::Color c) { o->image->tint = c; }
  static void setAlpha(Object* o, float a) {
    eng::Color c = tintOf(o);
    c.a = a;
    setTint(o, c);
  }
  // A fade in fixed steps, awaited inside a routine (`co_await fade(...)`):
  // `steps` times, the image's alpha changes by `step`, then a wait of
  // `seconds`. Not static: clang 14 with the fuzz preset's sanitizers fails
  // on coroutines that are not member functions.
  Routine fade(Object* o, float step, int steps, double seconds);

  // The tap pulse: the object's scale to (1.2, 1.2, 0) over 0.1 s, then back
  // to (1, 1, 0) over 0.1 s, default easing. A second tap runs a second one.
  void tapPulse(Object* o) { pulse(o, 1.2f); }
  // The same shape with another peak (the inventory's selection uses 0.9).
  void pulse(Object* o, float peak);
};

}  // namespace game
