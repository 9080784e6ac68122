// Contracts of the engine layer: clock, delayed calls, routines, tweens, hit
// testing and the store.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <vector>

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/Engine.h"
#include "engine/HeadlessServices.h"
#include "native/SqliteBackend.h"
#include "native/XdgOpener.h"
#include "tween/Easing.h"
#include "web/Web.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// Checks the engine's timing, tap routing and saving, from single frames up to real SQLite files
// and child processes. The engine tests share a fixture with one Probe, step the engine by hand in
// frames of this length and compare the frame numbers that the Probe records. The store tests
// write and flush through a Store, then open another Store or backend on the same data to see what
// is durable. An open SqliteBackend keeps its file from a second one, so tests close the first
// before reopening, except where that refusal is what they test.
constexpr double kFrame = 1.0 / 60;

// A component with a delayed-call target and a routine, for the clock tests.
struct Probe : Component {
  // Entries in the order they ran, as name@frame. Adding 0.5 before truncating absorbs float error
  // in the clock: 0.0499999 s gives 3.499994, so frame 3 and not 2.
  std::vector<std::string> seen;
  // Frame numbers at 60 fps.
  void mark(const std::string& what) { seen.push_back(what + "@" + std::to_string(int(engine().time() * 60 + 0.5))); }
  void Ping() { mark("ping"); }
  // A link of a chain: the next link with no delay.
  void Relay() {
    mark("relay");
    // This runs in the middle of a frame's delayed calls, so Ping must wait for the next frame.
    // Were it run in the same pass, a chain of zero delays could hold one frame forever.
    invoke(&Probe::Ping, 0);
  }
  Routine Steps() {
    mark("a");
    co_await wait(0.05);
    mark("b");
    // Even a wait of zero suspends the routine until the next frame, so "c" comes one frame after
    // "b".
    co_await wait(0.0);
    mark("c");
  }
  // With waits false the body never suspends and finishes within its caller's step; with true it
  // hands control back in the middle.
  Routine Inner(bool waits) {
    mark("in");
    if (waits) co_await wait(0.05);
    mark("out");
  }
  Routine Nesting() {
    co_await Inner(false);  // no wait inside: straight on in the same step
    co_await Inner(true);
    mark("after");
    co_await wait(0.0);
    mark("end");
  }
  // These names serve the string forms of invoke and startRoutine. Methods and routines are looked
  // up separately, and members not listed, such as Relay and Nesting, are reached by member
  // pointer only.
  static void describe(Describer<Probe>& d) { d.method("Ping", &Probe::Ping).routine("Steps", &Probe::Steps); }
};

// The order of the members matters: store is built on headless.memory and engine on both, so they
// are constructed in this order and destroyed in reverse.
struct EngineFixture : ::testing::Test {
  HeadlessServices headless;
  Store store{headless.memory};
  Engine engine{headless.with(store)};
  ComponentRegistry registry;
  Probe* probe = nullptr;

  void SetUp() override {
    registry.add<Probe>("Probe");
    Object& o = engine.scene().create("probe", nullptr);
    o.components.push_back(registry.find("Probe")->create());
    // Gives the component the engine whose clock mark() reads and the registry entry that holds
    // the names from describe(), so it must come before any use of the probe.
    o.components.back()->attach(&o, &engine, registry.find("Probe"));
    // The cast holds because the entry registered as "Probe" creates a Probe. The object owns it;
    // this pointer is only a view.
    probe = static_cast<Probe*>(o.components.back().get());
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  // The position is the centre of the tap rectangle: a size of 200 at x = 0 reaches from -100 to
  // 100. Nothing is bound to the button until a test adds to onTap.
  Object& button(const std::string& name, Vec3 pos, Vec2 size, Object* parent = nullptr) {
    Object& o = engine.scene().create(name, parent);
    o.position = pos;
    o.size = size;
    o.button = std::make_unique<Button>();
    return o;
  }
};

TEST_F(EngineFixture, DelayedCallsRunInTheFirstFrameThatReachesTheirTime) {
  probe->invoke("Ping", 0.05);  // three frames at 60 fps, despite float sums
  probe->invoke("Ping", 0);     // never in the frame that made it: next frame
  frames(5);
  // The log follows due times, not the order of the invoke calls: the second call, with no delay,
  // runs first.
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"ping@1", "ping@3"}));
  EXPECT_TRUE(engine.scheduler().idle());
}

TEST_F(EngineFixture, RoutineRunsItsFirstStepAtOnceAndEachWaitLastsAFrame) {
  probe->startRoutine("Steps");
  // startRoutine runs the body up to its first co_await before it returns, so "a" is logged before
  // any frame has passed.
  EXPECT_EQ(probe->seen, std::vector<std::string>{"a@0"});
  frames(5);
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"a@0", "b@3", "c@4"}));
  EXPECT_EQ(engine.scheduler().runningRoutines(), 0u);
}

TEST_F(EngineFixture, CallsDueInTheSameFrameRunEarliestFirstThenInTheOrderMade) {
  std::vector<std::string> order;
  for (const char* name : {"a", "b", "c"}) engine.scheduler().delay(0.05, [&order, name] { order.push_back(name); });
  engine.scheduler().delay(0.03, [&order] { order.push_back("early"); });
  engine.scheduler().delay(0.05, [&order] { order.push_back("d"); });
  engine.frame(0.1);  // all five fall due in this one frame
  EXPECT_EQ(order, (std::vector<std::string>{"early", "a", "b", "c", "d"}));
}

TEST_F(EngineFixture, AZeroDelayCallMadeInAFrameRunsInTheNextOne) {
  probe->invoke(&Probe::Relay, 0.05);
  frames(5);
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"relay@3", "ping@4"}));
}

TEST_F(EngineFixture, DelayedCallsRunBeforeRoutinesDueInTheSameFrame) {
  // Started first, the routine still comes second at 0.05 s.
  probe->startRoutine(&Probe::Steps);
  probe->invoke(&Probe::Ping, 0.05);
  frames(5);
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"a@0", "ping@3", "b@3", "c@4"}));
}

TEST_F(EngineFixture, AnAwaitedRoutineKeepsTheTimingOfTheSameStepsWrittenInline) {
  probe->startRoutine(&Probe::Nesting);
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"in@0", "out@0", "in@0"}));
  frames(5);
  // Inner(false) never suspends, so the second "in" still falls in frame 0. The end of Inner(true)
  // resumes Nesting within the same step, giving "after" in frame 3; only the wait of zero then
  // costs a frame.
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"in@0", "out@0", "in@0", "out@3", "after@3", "end@4"}));
  EXPECT_TRUE(engine.scheduler().idle());
}

TEST_F(EngineFixture, UnknownMethodNamesAreProgrammingErrors) {
  // The name is checked when the call is made, not a second later when it would be due.
  EXPECT_THROW(probe->invoke("Nope", 1), std::logic_error);
  // Ping is registered, but as a method, so it is refused as a routine.
  EXPECT_THROW(probe->startRoutine("Ping"), std::logic_error);
}

TEST_F(EngineFixture, TweensEaseToTheirTargetAndSequencesHandOnUnusedTime) {
  Object& o = engine.scene().create("t", nullptr);
  engine.tweens().to({&o, TweenSpec::Property::Position, {100, 0, 0}, 0, Ease::OutQuad});
  EXPECT_EQ(o.position.x, 100);  // duration 0: at once, no division by zero

  engine.tweens().sequence({{&o, TweenSpec::Property::Scale, {2, 2, 0}, 0.1, Ease::OutQuad},
                            {&o, TweenSpec::Property::Scale, {1, 1, 0}, 0.1, Ease::OutQuad}});
  engine.tweens().step(0.05);
  // Half of the first 0.1 s has passed: outQuad(0.5) is 0.75, so the scale has gone from 1 to
  // 1.75.
  EXPECT_NEAR(o.scale.x, 1 + ease::outQuad(0.5f), 1e-5);
  engine.tweens().step(0.1);  // 0.05 s finish the first, 0.05 s go to the second
  // The second tween starts from the 2 that the first one reached and is half done: 2 - 0.75 =
  // 1.25. Were the spare 0.05 s dropped, the scale would still be 2.
  EXPECT_NEAR(o.scale.x, 2 - ease::outQuad(0.5f), 1e-5);
  engine.tweens().step(1);
  // Compared exactly: a step far past the end must land on the target itself, not near it or
  // beyond it.
  EXPECT_EQ(o.scale, (Vec3{1, 1, 0}));
  EXPECT_TRUE(engine.tweens().idle());
}

// Each curve against values worked out by hand from its formula, at the ends
// and inside, through the same dispatch the tweens use.
TEST(Easing, EachCurveHasItsOwnShapeInside) {
  struct Case {
    Ease ease;
    float t, value;
  };
  const Case cases[] = {
      // Out-quad, 1 - (1 - t)^2: the default.
      {Ease::OutQuad, 0, 0},
      {Ease::OutQuad, 0.25f, 0.4375f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::OutQuad, 1, 1},
      // Out-circ, sqrt(1 - (t - 1)^2).
      {Ease::OutCirc, 0, 0},
      {Ease::OutCirc, 0.2f, 0.6f},
      {Ease::OutCirc, 0.5f, 0.8660254f},
      {Ease::OutCirc, 1, 1},
      // In-out-quart: 8t^4 in the first half, 1 - (2 - 2t)^4 / 2 in the second.
      {Ease::InOutQuart, 0, 0},
      {Ease::InOutQuart, 0.25f, 0.03125f},
      {Ease::InOutQuart, 0.5f, 0.5f},
      {Ease::InOutQuart, 0.75f, 0.96875f},
      {Ease::InOutQuart, 0.9f, 0.9992f},
      {Ease::InOutQuart, 1, 1},
      {Ease::Linear, 0.3f, 0.3f},
  };
  for (const Case& c : cases) EXPECT_NEAR(applyEase(c.ease, c.t), c.value, 1e-5) << int(c.ease) << " at " << c.t;
  EXPECT_NEAR(ease::inQuad(0.25f), 0.0625f, 1e-6);
  EXPECT_EQ(TweenSpec{}.ease, Ease::OutQuad);
}

TEST_F(EngineFixture, TapsGoToTheTopmostVisibleButtonOrAreSwallowedByAnOverlay) {
  Object& under = button("under", {0, 0, 0}, {200, 200});
  Object& over = button("over", {50, 0, 0}, {200, 200});
  Object& parent = engine.scene().create("parent", nullptr);
  // The right edge is at -50 + 50 = 0, exactly under the tap point, so the edge counts as inside.
  Object& child = button("child", {-50, 0, 0}, {100, 100}, &parent);
  const Vec2 centre{450, 800};                // screen centre is world (0, 0)
  EXPECT_EQ(engine.hitTest(centre), &child);  // later in tree order wins
  parent.hide();
  EXPECT_EQ(engine.hitTest(centre), &over);  // hidden ancestors hide the child
  over.hide();
  EXPECT_EQ(engine.hitTest(centre), &under);
  // World x is 120 here, beyond the half width of 100.
  EXPECT_EQ(engine.hitTest({450 + 120, 800}), nullptr);
  Object& cover = engine.scene().create("cover", nullptr);
  cover.size = {900, 1600};
  // The cover has no button, yet hitTest returns it. That is how a tap is swallowed: the search
  // ends here and never reaches the button below.
  cover.blocksTaps = true;
  EXPECT_EQ(engine.hitTest(centre), &cover);
  // Rotation and scale move the tap rectangle with the object.
  cover.hide();
  under.rotation.z = 90;
  // Scale applies before rotation: 200 by 200 becomes 400 by 100, then stands 100 wide and 400
  // tall. So 190 up is inside the half height of 200, and 150 sideways is outside the half width
  // of 50. The z scale of 0 must not upset the test.
  under.scale = {2, 0.5f, 0};
  EXPECT_EQ(engine.hitTest({450, 800 - 190}), &under);  // the 400-unit side now stands upright
  EXPECT_EQ(engine.hitTest({450 + 150, 800}), nullptr);
}

// A tap is a press and a release on the same button. A release elsewhere
// ends the press (the pressed button hears its release) and taps nothing:
// not the pressed button, and not another button under the finger, which
// hears neither a release nor a tap.
TEST_F(EngineFixture, AReleaseOffThePressedButtonTapsNothing) {
  Object& a = button("a", {0, 0, 0}, {100, 100});
  Object& b = button("b", {300, 0, 0}, {100, 100});
  Object& log = engine.scene().create("log", nullptr);
  auto record = [&](Object& o, std::vector<Binding>& list, const std::string& what) {
    Object& marker = engine.scene().create(o.name() + "-" + what, &log);
    marker.hide();
    list.push_back({Binding::Kind::Show, nullptr, "", Binding::Arg::None, 0, &marker});
    return &marker;
  };
  Object* aTap = record(a, a.button->onTap, "tap");
  Object* aRelease = record(a, a.button->onRelease, "release");
  Object* bTap = record(b, b.button->onTap, "tap");
  Object* bRelease = record(b, b.button->onRelease, "release");
  Object* bPress = record(b, b.button->onPress, "press");

  for (const Vec2 off : {Vec2{450 + 300, 800}, Vec2{450 + 200, 800}}) {  // on b, then on empty space
    for (Object* m : {aTap, aRelease, bTap, bRelease, bPress}) m->hide();
    engine.press({450, 800});
    engine.release(off);
    EXPECT_TRUE(aRelease->shown());
    EXPECT_FALSE(aTap->shown());
    EXPECT_FALSE(bTap->shown());
    EXPECT_FALSE(bRelease->shown());
    EXPECT_FALSE(bPress->shown());
  }
  engine.tap({450, 800});
  EXPECT_TRUE(aTap->shown());
  EXPECT_FALSE(bTap->shown());
}

TEST(Store, AReadAfterAnUnsavedOverwriteGivesTheNewValue) {
  MemoryBackend backend;
  Store store(backend);
  store.write("a", 1);
  store.flush();
  store.write("a", 2);
  EXPECT_EQ(store.read("a"), 2);
  // A new Store knows only what the backend holds, so it shows what would survive a restart.
  EXPECT_EQ(Store(backend).read("a"), 1);  // the overwrite is not durable yet
}

TEST(Store, WritesAreHeldUntilFlushAndDeleteAllEmptiesEverything) {
  MemoryBackend backend;
  Store store(backend);
  store.write("a", 1);
  EXPECT_EQ(store.read("a"), 1);
  // The 7 is the fallback for a key that is not there; getting it back proves that the backend has
  // no "a" yet.
  EXPECT_EQ(Store(backend).read("a", 7), 7);  // not durable yet
  store.flush();
  EXPECT_EQ(Store(backend).read("a"), 1);
  store.write("b", 3);
  // Drops the pending "b" along with the flushed "a", and empties the backend at once without a
  // flush.
  store.deleteAll();
  EXPECT_TRUE(store.pending().empty());
  EXPECT_TRUE(store.flushed().empty());
  EXPECT_TRUE(backend.loadAll().empty());
}

// Must be created inside a running test, whose name becomes part of the path. Two alive at once in
// one test would share a folder, and the second would wipe the first, so loops create one per
// round. Clearing the path first removes anything left by an earlier run.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("vornick-test-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDir() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

TEST(SqliteStore, FlushedValuesSurviveAReopenAndUnflushedOnesDoNot) {
  TempDir dir;
  // The "nested" folder does not exist yet, so opening the save has to create it.
  const std::string file = (dir.path / "nested" / "save.db").string();
  {
    SqliteBackend backend(file, nullptr);
    Store store(backend);
    store.write("EventStartFlug", 1);
    store.write("ItemObjectKey", 3);
    store.flush();
    // Leaving the block destroys the store with this write pending; the destructor must not save
    // it, or the comparison below would find a third key.
    store.write("EventPoster", 1);  // the app dies before the flush
  }
  {
    SqliteBackend again(file, nullptr);
    EXPECT_EQ(again.loadAll(), (KeyValues{{"EventStartFlug", 1}, {"ItemObjectKey", 3}}));
    Store store(again);
    store.deleteAll();
  }
  EXPECT_TRUE(SqliteBackend(file, nullptr).loadAll().empty());
}

TEST(SqliteStore, AnUnreadableSaveIsKeptAsideUntouchedAndTheGameStartsEmpty) {
  TempDir dir;
  const std::string file = (dir.path / "save.db").string();
  const std::string garbage = "this is not a database, just some bytes\n";
  std::ofstream(file, std::ios::binary) << garbage;

  std::string warning;
  {
    // The callback has to run during construction or loadAll, since the warning is read straight
    // afterwards. The message names both the original path and the kept one, so the player can
    // find the file.
    SqliteBackend backend(file, [&](const std::string& m) { warning = m; });
    EXPECT_TRUE(backend.loadAll().empty());
    ASSERT_FALSE(backend.setAside().empty());
    EXPECT_NE(warning.find(file), std::string::npos);
    EXPECT_NE(warning.find(backend.setAside()), std::string::npos);
    std::ifstream kept(backend.setAside(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), garbage);

    // The new store works and the kept file is never overwritten.
    Store store(backend);
    store.write("EventStartFlug", 1);
    store.flush();
  }
  EXPECT_EQ(SqliteBackend(file, nullptr).loadAll().at("EventStartFlug"), 1);
}

TEST(SqliteStore, AValueThatIsNotAnIntegerMakesTheSaveUnreadable) {
  TempDir dir;
  const std::string file = (dir.path / "save.db").string();
  {
    SqliteBackend b(file, nullptr);
    b.commit({{"EventStartFlug", 1}});
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // An INTEGER column converts only text that looks like a number, so 'one' is stored as text. The
  // file stays a valid database and only the check of each value can notice.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE kv SET value = 'one'", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  std::string warning;
  SqliteBackend reopened(file, [&](const std::string& m) { warning = m; });
  EXPECT_TRUE(reopened.loadAll().empty());
  EXPECT_NE(warning.find("not a 32-bit integer"), std::string::npos) << warning;
  EXPECT_TRUE(fs::exists(reopened.setAside()));
}

// Reads in binary for exact comparison; a file that cannot be opened gives an empty string.
std::string bytesOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A store of ours with enough rows to span several pages, in the rollback
// journal mode (so that switching it to WAL would rewrite its header), then
// one page overwritten: the header still reads as SQLite, the tree does not.
std::string writeDamagedStore(const std::string& file) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  std::string sql = "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID; BEGIN;";
  for (int i = 0; i < 2000; ++i) sql += "INSERT INTO kv VALUES('key" + std::to_string(i) + "', 1);";
  EXPECT_EQ(sqlite3_exec(db, (sql + "COMMIT").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  std::string bytes = bytesOf(file);
  // Makes sure the range overwritten next exists, so that it damages the tree and does not merely
  // write past the end.
  EXPECT_GT(bytes.size(), 4u * 4096);
  // With pages of 4096 bytes, offsets 12288 to 15287 lie in the fourth page, leaving the header in
  // the first page whole.
  for (size_t i = 3 * 4096; i < 3 * 4096 + 3000; ++i) bytes[i] = 'Z';
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  return bytes;
}

TEST(SqliteStore, BrokenSavesAreKeptAsideByteForByteEachUnderItsOwnName) {
  TempDir dir;
  const std::string file = (dir.path / "save.db").string();
  const std::string first = writeDamagedStore(file);
  std::string aside1;
  {
    SqliteBackend b(file, nullptr);
    aside1 = b.setAside();
    EXPECT_TRUE(b.loadAll().empty());
    // Puts a new file at the original path, so the second broken save below replaces a working
    // store and not an empty spot.
    b.commit({{"EventStartFlug", 1}});
  }
  ASSERT_FALSE(aside1.empty());
  EXPECT_EQ(bytesOf(aside1), first);

  // A second broken save on a later start (within the same second) never
  // overwrites the first one kept.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "garbage";
  SqliteBackend again(file, nullptr);
  EXPECT_NE(again.setAside(), aside1);
  EXPECT_EQ(bytesOf(aside1), first);
  EXPECT_EQ(bytesOf(again.setAside()), "garbage");
}

TEST(SqliteStore, ADatabaseOfSomethingElseIsNotTakenOver) {
  TempDir dir;
  const std::string file = (dir.path / "other.db").string();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('mine')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const std::string before = bytesOf(file);
  SqliteBackend b(file, nullptr);
  // The database is healthy but holds no save, so it is moved away whole instead of getting a kv
  // table added to it.
  ASSERT_FALSE(b.setAside().empty());
  EXPECT_EQ(bytesOf(b.setAside()), before);
}

TEST(SqliteStore, ASaveLockedByAnotherProgramIsLeftAlone) {
  TempDir dir;
  const std::string file = (dir.path / "save.db").string();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // Commits one row, then leaves an exclusive transaction open with a second row in it, so no
  // other connection can read the file.
  ASSERT_EQ(sqlite3_exec(other,
                         "PRAGMA journal_mode=DELETE; CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER "
                         "NOT NULL) WITHOUT ROWID; INSERT INTO kv VALUES('EventStartFlug', 1); BEGIN EXCLUSIVE; "
                         "INSERT INTO kv VALUES('EventPoster', 1)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  try {
    // The constructor has to throw here. Setting the file aside, as for a broken save, would
    // rename it under a program that is still writing to it.
    SqliteBackend b(file, nullptr);
    ADD_FAILURE() << "opened a locked save";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
  }
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  size_t files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path)) ++files;
  // In DELETE mode the commit removes the journal, so only save.db may be left; a renamed copy or
  // a new store would raise the count.
  EXPECT_EQ(files, 1u);  // nothing renamed
  EXPECT_EQ(SqliteBackend(file, nullptr).loadAll(), (KeyValues{{"EventPoster", 1}, {"EventStartFlug", 1}}));
}

// Names in a folder, to show that nothing was renamed or added.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // A directory iterator has no fixed order, so the names are sorted to make two listings
  // comparable.
  std::sort(out.begin(), out.end());
  return out;
}

std::string refusal(const std::string& file) {
  try {
    SqliteBackend b(file, nullptr);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  // No expected message occurs in this text, so a save that opens by mistake fails the caller's
  // search and says why.
  return "(opened)";
}

TEST(SqliteStore, OnlyARegularFileIsASaveAnythingElseIsLeftAsItIs) {
  TempDir dir;
  const fs::path folder = dir.path / "folder.db";
  fs::create_directories(folder);
  std::ofstream(folder / "mine.txt") << "the player's own file";
  // Opening a pipe for reading blocks until a writer comes, so the kind of file has to be checked
  // before it is opened.
  ASSERT_EQ(::mkfifo((dir.path / "pipe.db").c_str(), 0644), 0);
  // An empty file is a valid empty database to SQLite, so only the folder under its "-wal" name is
  // the reason to refuse this one.
  std::ofstream(dir.path / "journal.db", std::ios::binary) << "";
  fs::create_directories(dir.path / "journal.db-wal");
  const auto before = listing(dir.path);
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"folder.db", "folder.db is a folder, not a save; it was left as it is"},
      {"pipe.db", "pipe.db is a pipe, not a save"},
      {"journal.db", "journal.db-wal is a folder"},
  };
  for (const Case& c : cases)
    EXPECT_NE(refusal((dir.path / c.name).string()).find(c.message), std::string::npos) << c.name;
  EXPECT_EQ(listing(dir.path), before);
  EXPECT_EQ(bytesOf((folder / "mine.txt").string()), "the player's own file");
}

// Root reads every file, so the check runs as an unprivileged user in a child.
TEST(SqliteStore, AFileTheGameMayNotReadIsAPermissionProblemNotACorruptSave) {
  TempDir dir;
  // The child's user must be able to enter the folder, so that the refusal comes from the file's
  // own mode of 0600.
  fs::permissions(dir.path, fs::perms::all);
  const std::string file = (dir.path / "save.db").string();
  {
    SqliteBackend b(file, nullptr);
    b.commit({{"EventStartFlug", 1}});
  }
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  const std::string before = bytesOf(file);
  const auto names = listing(dir.path);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    // The group goes first, since after setuid the process may no longer change it. Exit code 3
    // reports a failed switch, and _exit skips the exit handlers and buffered output copied from
    // the parent.
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const std::string m = refusal(file);
    (void)!::write(fds[1], m.data(), m.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string message;
  char buf[512];
  // The read ends only when every write end is closed, hence the parent's own close above. Reading
  // comes before waitpid, so a child with much to write cannot block on a full pipe.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) message.append(buf, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(message.find("may not be read or created by the game (permission denied); it was left as it is"),
            std::string::npos)
      << message;
  EXPECT_EQ(bytesOf(file), before);
  EXPECT_EQ(listing(dir.path), names);
}

// A game killed in the middle of a write can leave a hot journal: the save is
// good, but reading it needs the journal rolled back first, which a read-only
// look cannot do. The next start recovers it instead of taking it for broken.
TEST(SqliteStore, ASaveLeftWithAHotJournalByACrashIsRecoveredNotKeptAside) {
  TempDir dir;
  const std::string file = (dir.path / "save.db").string();
  {
    SqliteBackend b(file, nullptr);
    b.commit({{"EventStartFlug", 1}, {"ItemObjectKey", 5}});
  }
  // The backend above is already closed: an SQLite connection must not be carried across a fork.
  const pid_t child = ::fork();
  if (child == 0) {
    // Dies inside a transaction whose pages have already reached the file.
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) ::_exit(3);
    // DELETE mode keeps the old pages in a "-journal" file. With a cache of one page, 5000 rows of
    // over 200 bytes, about 1 MB, must spill into the database file before any commit.
    const char* sql =
        "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1; BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
        "INSERT INTO kv SELECT 'junk' || i || printf('%.200c', 'x'), i FROM n;";
    // The child then exits without COMMIT or sqlite3_close; closing would roll the transaction
    // back and remove the journal this test needs.
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(4);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  // Without the journal the reopening below would prove nothing about recovery.
  ASSERT_TRUE(fs::exists(file + "-journal"));

  std::string warning;
  SqliteBackend again(file, [&](const std::string& m) { warning = m; });
  EXPECT_EQ(again.loadAll(), (KeyValues{{"EventStartFlug", 1}, {"ItemObjectKey", 5}}));
  EXPECT_TRUE(again.setAside().empty());
  EXPECT_EQ(warning, "");
}

// Stores that read but would fail every save, or whose keys are damaged in a
// way the quick check passes: kept aside like any unreadable save.
TEST(SqliteStore, ASaveThatCannotTakeSavesOrHasDamagedKeysIsKeptAside) {
  // The first table lacks a primary key, the view is not a table, and the trigger makes every
  // insert fail. The last database is healthy as created and is damaged in the loop.
  struct Case {
    const char* sql;
    const char* message;
  } cases[] = {
      {"CREATE TABLE kv (key TEXT, value INTEGER); INSERT INTO kv VALUES('EventStartFlug', 1)",
       "must have the columns key (its primary key) and value"},
      {"CREATE VIEW kv AS SELECT 'EventStartFlug' AS key, 1 AS value", "it has no table \"kv\""},
      {"CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
       "CREATE TRIGGER no BEFORE INSERT ON kv BEGIN SELECT RAISE(FAIL, 'no'); END",
       "it holds a trigger \"no\" besides \"kv\""},
      {"CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
       "INSERT INTO kv VALUES('EventDeskLeftKey', 1), ('EventPoster', 1), ('EventStartFlug', 1)",
       "integrity check"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string file = (dir.path / "save.db").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << c.sql;
    sqlite3_close(db);
    std::string bytes = bytesOf(file);
    if (std::string(c.message) == "integrity check") {
      // One flipped bit in a key name: "EventPoster" becomes "Eventposter".
      const size_t at = bytes.find("EventPoster");
      ASSERT_NE(at, std::string::npos);
      // Index 5 is the 'P', and 0x50 ^ 0x20 is 0x70, 'p'. The changed key now sorts after
      // "EventStartFlug" but still sits before it, so the pages look well formed while the key
      // order is broken.
      bytes[at + 5] ^= 0x20;
      std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string warning;
    SqliteBackend b(file, [&](const std::string& m) { warning = m; });
    EXPECT_TRUE(b.loadAll().empty()) << c.sql;
    EXPECT_NE(warning.find(c.message), std::string::npos) << warning;
    ASSERT_FALSE(b.setAside().empty());
    EXPECT_EQ(bytesOf(b.setAside()), bytes);
    b.commit({{"EventStartFlug", 1}});  // the fresh store takes saves
  }
}

TEST(SqliteStore, ASecondCopyOfTheGameIsRefusedUntilTheFirstCloses) {
  TempDir dir;
  const std::string file = (dir.path / "save.db").string();
  {
    SqliteBackend first(file, nullptr);
    first.commit({{"EventStartFlug", 1}});
    EXPECT_NE(refusal(file).find("is in use by another copy of the game"), std::string::npos);
    // The refused second copy must not have disturbed the first, which can still save.
    first.commit({{"EventPoster", 1}});
  }
  EXPECT_EQ(SqliteBackend(file, nullptr).loadAll(), (KeyValues{{"EventPoster", 1}, {"EventStartFlug", 1}}));
}

TEST(SqliteStore, ASaveThatAnotherProgramStartsToHoldFailsSoonStaysPendingAndIsRetried) {
  TempDir dir;
  const std::string file = (dir.path / "save.db").string();
  SqliteBackend backend(file, nullptr);
  Store store(backend);
  std::vector<std::string> errors;
  store.onError = [&](const std::string& m) { errors.push_back(m); };
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // This succeeds while the backend is open, so the backend holds no SQLite write lock between
  // commits. What keeps out a second copy of the game does not stop other programs.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store.write("EventStartFlug", 1);
  store.flush();
  // flush does not throw on a failed commit: it sets this state, calls onError and keeps the
  // values pending.
  EXPECT_TRUE(store.saveFailing());
  EXPECT_EQ(store.pending(), (KeyValues{{"EventStartFlug", 1}}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("could not save to " + file), std::string::npos);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  store.write("EventPoster", 1);
  // Commits the value held back by the failure together with the new one, so both appear in
  // flushed().
  store.flush();
  EXPECT_FALSE(store.saveFailing());
  EXPECT_TRUE(store.pending().empty());
  EXPECT_EQ(store.flushed(), (KeyValues{{"EventPoster", 1}, {"EventStartFlug", 1}}));
}

// A backend whose disk can be made to fail, for the store's own promises.
struct FlakyBackend : MemoryBackend {
  // Both writing calls check this before they touch the base class, so a failure leaves the stored
  // values whole. loadAll is not overridden and keeps working.
  bool broken = false;
  void commit(const KeyValues& c) override {
    if (broken) throw std::runtime_error("disk full");
    MemoryBackend::commit(c);
  }
  void clear() override {
    if (broken) throw std::runtime_error("disk full");
    MemoryBackend::clear();
  }
};

TEST(Store, AFailedDeleteIsRetriedBeforeTheNextWriteAndNeverLooksDone) {
  FlakyBackend backend;
  backend.commit({{"EventStartFlug", 1}, {"ItemObjectKey", 3}});
  Store store(backend);
  backend.broken = true;
  store.deleteAll();
  EXPECT_TRUE(store.saveFailing());
  EXPECT_EQ(backend.loadAll().size(), 2u);  // still on disk
  store.write("EventStartFlug", 1);
  // The delete is still owed and is tried first; the write must wait behind it, or a later clear
  // would wipe the new value.
  store.flush();
  EXPECT_TRUE(store.saveFailing());
  backend.broken = false;
  store.flush();
  EXPECT_FALSE(store.saveFailing());
  // The delete and then the write have gone through: ItemObjectKey would still be here if the owed
  // delete had been forgotten.
  EXPECT_EQ(backend.loadAll(), (KeyValues{{"EventStartFlug", 1}}));
}

// A backend whose writes finish later, as the browser's IndexedDB does: each
// write holds the whole state and finishes, or fails, when the test says.
struct LaterBackend : StoreBackend {
  KeyValues image, disk;
  std::deque<KeyValues> underWay;
  KeyValues loadAll() override { return disk; }
  void commit(const KeyValues& c) override {
    for (auto& [k, v] : c) image[k] = v;
    underWay.push_back(image);
  }
  void clear() override {
    image.clear();
    underWay.push_back(image);
  }
  bool deferred() const override { return true; }
  std::string describe() const override { return "later"; }
  void finish(bool ok) {
    KeyValues w = underWay.front();
    underWay.pop_front();
    if (ok) disk = w;
    settled(ok, ok ? "" : "aborted");
  }
};

TEST(Store, ADeferredWriteIsPendingUntilItFinishesAndAFailureIsRetriedByTheNextFlush) {
  LaterBackend backend;
  Store store(backend);
  store.write("EventStartFlug", 1);
  store.flush();
  EXPECT_TRUE(store.flushed().empty());  // under way, not durable yet
  EXPECT_TRUE(store.settling());
  EXPECT_EQ(store.read("EventStartFlug"), 1);
  backend.finish(false);
  EXPECT_TRUE(store.saveFailing());
  EXPECT_EQ(store.read("EventStartFlug"), 1);
  store.write("EventPoster", 1);
  store.flush();
  EXPECT_TRUE(store.saveFailing());  // until a write has finished
  backend.finish(true);
  EXPECT_FALSE(store.saveFailing());
  EXPECT_FALSE(store.settling());
  EXPECT_EQ(store.flushed(), (KeyValues{{"EventPoster", 1}, {"EventStartFlug", 1}}));
  EXPECT_EQ(backend.disk, store.flushed());
  // A failed write with nothing new after it is tried again by a bare flush.
  store.write("EventKeyHole", 1);
  store.flush();
  backend.finish(false);
  store.flush();
  ASSERT_EQ(backend.underWay.size(), 1u);
  backend.finish(true);
  EXPECT_EQ(backend.disk.at("EventKeyHole"), 1);
  EXPECT_EQ(Store(backend).read("EventKeyHole"), 1);
}

TEST(Store, ADeferredDeleteHidesTheOldSaveAtOnceAndNoEarlierWriteBringsItBack) {
  LaterBackend backend;
  backend.disk = backend.image = {{"EventStartFlug", 1}, {"ItemObjectKey", 3}};
  Store store(backend);
  store.write("EventPoster", 1);
  store.flush();
  store.deleteAll();
  EXPECT_EQ(store.read("ItemObjectKey"), 0);
  EXPECT_EQ(store.read("EventPoster"), 0);
  store.write("EventStartFlug", 1);
  store.flush();
  backend.finish(true);  // the write from before the deletion
  EXPECT_EQ(store.read("ItemObjectKey"), 0);
  EXPECT_EQ(store.read("EventPoster"), 0);
  backend.finish(true);
  backend.finish(true);
  EXPECT_EQ(store.flushed(), (KeyValues{{"EventStartFlug", 1}}));
  EXPECT_EQ(backend.disk, store.flushed());
}

TEST(WebAddresses, OnlyPlainHttpsAddressesAreOpened) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://play.google.com/store/apps/details?id=jp.vornick.escape", true},
      {"https://example.org", true},
      {"http://example.org/", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"https://user@host/", false},
      {"https://host/a b", false},
      {"https://host/\n--flag", false},
      {" https://host/", false},
  };
  // Refused are other schemes, an address with no host, a user name before the host, and a space
  // or line break anywhere, even in front.
  for (const Case& c : cases) EXPECT_EQ(isSafeHttpsUrl(c.url), c.ok) << c.url;
  RecordingWebOpener web;
  // The recording opener applies the same check and keeps only accepted addresses, so take()
  // returns one entry.
  EXPECT_FALSE(web.open("javascript:alert(1)"));
  EXPECT_TRUE(web.open("https://example.org/x"));
  EXPECT_EQ(web.take(), std::vector<std::string>{"https://example.org/x"});
}

// The real opener with a stand-in xdg-open on PATH that reports its arguments
// through a fifo (no sleeping).
TEST(WebAddresses, TheAddressReachesXdgOpenAsItsOneArgumentWithoutAShell) {
  TempDir dir;
  const std::string fifo = (dir.path / "report").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path fake = dir.path / "xdg-open";
  std::ofstream(fake) << "#!/bin/sh\n"
                         "printf '%s|%s' \"$#\" \"$1\" > "
                      << fifo << "\n";
  fs::permissions(fake, fs::perms::owner_all);
  // Copied into a string at once, since the setenv below may invalidate the pointer that getenv
  // returns.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.path.string() + ":" + oldPath).c_str(), 1);
  // With SIGCHLD ignored the system reaps finished children itself and their exit status is lost,
  // so the result of open() cannot rest on one.
  auto* oldChld = ::signal(SIGCHLD, SIG_IGN);  // as the game runs

  // Shell syntax in the query must arrive as plain text.
  const std::string url = "https://example.org/?q=$(id);b=$HOME&c=1";
  const bool launched = XdgOpener().open(url);
  std::string report;
  // Opening a pipe to read waits for a writer, so without a launched child this would hang.
  if (launched) {
    std::ifstream in(fifo);
    std::getline(in, report);
  }
  ::signal(SIGCHLD, oldChld);
  ::setenv("PATH", oldPath.c_str(), 1);
  // Checked only after the signal handler and PATH are restored, because a failing ASSERT leaves
  // the function at once.
  ASSERT_TRUE(launched);
  // The count of 1 shows that the address was not split. A shell would have expanded $(id) and
  // $HOME and cut the command at ';' and '&'.
  EXPECT_EQ(report, "1|" + url);
  EXPECT_FALSE(XdgOpener().open("http://example.org/"));
}

}  // namespace
