// The record file of --record and --replay: what is written reads back the
// same, and a damaged or foreign file is refused with the line and reason.
#include "engine/app/input_recording.h"

#include <gtest/gtest.h>

#include "engine/app/input_replayer.h"

namespace {

csRecordedEvent Event(unsigned long frame, csRecordedEvent::Kind kind, int key = 0, int x = 0,
                      int y = 0) {
  csRecordedEvent ev;
  ev.frame = frame;
  ev.kind = kind;
  ev.key = key;
  ev.x = x;
  ev.y = y;
  return ev;
}

TEST(InputRecordingTest, WhatIsWrittenReadsBackTheSame) {
  // Frames must never go down, as the parser refuses a frame that comes after a higher one;
  // several events may share a frame and keep their order.
  const std::vector<csRecordedEvent> events = {
      Event(1, csRecordedEvent::Move, 0, 10, 20),    Event(1, csRecordedEvent::Press, 0, 10, 20),
      Event(1, csRecordedEvent::Release, 0, 11, 21), Event(4, csRecordedEvent::Device, 1),
      Event(4, csRecordedEvent::KeyDown, CSKEY_UP),  Event(9, csRecordedEvent::KeyUp, 's'),
      Event(9, csRecordedEvent::Device, 0),          Event(12, csRecordedEvent::Quit)};
  // The step line of frame 1 comes straight after the header because the parser accepts no other
  // line as the first frame line.
  std::string text = csFormatRecordHeader(7, 1280, 720) + csFormatRecordStep(1, 16);
  for (const csRecordedEvent& ev : events) {
    // KeyUp is the first of frame 9's two events, so the condition writes the step line once and
    // ahead of both; a second step line for the same frame would be refused.
    if (ev.frame == 9 && ev.kind == csRecordedEvent::KeyUp) text += csFormatRecordStep(9, 33);
    text += csFormatRecordEvent(ev);
  }
  text += csFormatRecordEnd(12);

  csInputRecording rec;
  std::string error;
  ASSERT_TRUE(csParseRecording(text, rec, error)) << error << "\n" << text;
  EXPECT_EQ(rec.seed, 7u);
  EXPECT_EQ(rec.width, 1280);
  EXPECT_EQ(rec.height, 720);
  EXPECT_EQ(rec.end, 12u);
  // Asserted rather than expected, since the loop below indexes rec.events by the size of the
  // original list.
  ASSERT_EQ(rec.events.size(), events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(rec.events[i].frame, events[i].frame) << i;
    EXPECT_EQ(rec.events[i].kind, events[i].kind) << i;
    EXPECT_EQ(rec.events[i].key, events[i].key) << i;
    EXPECT_EQ(rec.events[i].x, events[i].x) << i;
    EXPECT_EQ(rec.events[i].y, events[i].y) << i;
  }

  // Played back: each frame's step holds until the next step line, and each
  // frame gets its own events once.
  csInputReplayer replay(rec);
  EXPECT_EQ(replay.Step(1), 16u);
  EXPECT_EQ(replay.Events(1).size(), 3u);
  EXPECT_EQ(replay.Step(2), 16u);
  EXPECT_EQ(replay.Events(3).size(), 0u);
  EXPECT_EQ(replay.Step(8), 16u);
  // Frame 8 has no events of its own. The two returned are the Device and KeyDown of frame 4,
  // which was passed over since the call for frame 3: a call hands out whatever is due up to its
  // frame and not yet given.
  EXPECT_EQ(replay.Events(8).size(), 2u);
  EXPECT_EQ(replay.Step(9), 33u);
  EXPECT_EQ(replay.Step(10), 33u);
  // The recording ends at frame 12, the number in its end line, so frame 11 is still part of it.
  EXPECT_FALSE(replay.IsOver(11));
  EXPECT_TRUE(replay.IsOver(12));
  // Two events of frame 9, not asked for until now, and the Quit of frame 12. They are still
  // handed out although IsOver is already true for this frame.
  EXPECT_EQ(replay.Events(12).size(), 3u);
}

// A text that must be refused, with the whole message expected, line number included; rewording a
// parser message means changing the table too.
struct BadRecord {
  const char* label;
  const char* text;
  const char* error;
};

class BadRecordTest : public testing::TestWithParam<BadRecord> {};

TEST_P(BadRecordTest, NamesTheLineAndTheProblem) {
  csInputRecording rec;
  std::string error;
  EXPECT_FALSE(csParseRecording(GetParam().text, rec, error));
  EXPECT_EQ(error, GetParam().error);
}

// A macro rather than a constant, so that the compiler joins it with the literal written after it.
// It is a complete start of a record: adding or removing a line here shifts the line numbers
// expected below.
#define HEAD "kelvox-record 1\nseed 1\nmode 640 480\n1 step 16\n"

INSTANTIATE_TEST_SUITE_P(
    Files, BadRecordTest,
    testing::Values(
        BadRecord{"empty", "", "line 1: the file is empty, not a KELVOX record"},
        BadRecord{"not_a_record", "\x89PNG\r\n\x1a\n",
                  "line 1: not a KELVOX record (the first line must be \"kelvox-record "
                  "<version>\")"},
        BadRecord{"unknown_version", "kelvox-record 2\n",
                  "line 1: record version '2' is not one this game reads (it reads 1)"},
        BadRecord{"cut_before_its_first_frame", "kelvox-record 1\nseed 1\nmode 640 480\n",
                  "line 4: the record was cut before its first frame"},
        // Only the last line may be cut: a damaged line before it is an error.
        BadRecord{"damaged_before_the_cut", HEAD "2 jump\n3 key down s\n4 ke",
                  "line 5: unknown word 'jump'"},
        BadRecord{"after_end", HEAD "3 end\n4 quit\n", "line 6: nothing may follow the end"},
        BadRecord{"empty_line", HEAD "\n3 end\n", "line 5: an empty line"},
        BadRecord{"header_after_frame", "kelvox-record 1\nmode 640 480\n1 step 16\n",
                  "line 3: the seed and mode lines must come before the first frame"},
        BadRecord{"first_frame_not_a_step", "kelvox-record 1\nseed 1\nmode 640 480\n2 step 16\n",
                  "line 4: the first frame line must be '1 step <ms>'"},
        BadRecord{"seed_after_frame", HEAD "seed 2\n",
                  "line 5: 'seed' belongs before the first frame"},
        BadRecord{"zero_width_mode", "kelvox-record 1\nseed 1\nmode 0 480\n",
                  "line 3: usage: mode <width> <height>, each 1 to 16384"},
        BadRecord{"negative_seed", "kelvox-record 1\nseed -1\n", "line 2: usage: seed <number>"},
        BadRecord{"frames_out_of_order", HEAD "5 quit\n4 quit\n",
                  "line 6: frame 4 comes after frame 5"},
        BadRecord{"frame_zero", HEAD "0 quit\n",
                  "line 5: a frame number from 1 expected, found '0'"},
        BadRecord{"two_steps", HEAD "1 step 20\n", "line 5: two steps for one frame"},
        BadRecord{"step_too_long", HEAD "2 step 70000\n",
                  "line 5: a step is 0 to 60000 ms, found '70000'"},
        BadRecord{"unknown_key", HEAD "2 key down capslock\n",
                  "line 5: unknown key name 'capslock'"},
        BadRecord{"bad_key_direction", HEAD "2 key left s\n",
                  "line 5: key direction must be 'down' or 'up', found 'left'"},
        BadRecord{"press_without_y", HEAD "2 press 3\n", "line 5: usage: <frame> press <x> <y>"},
        BadRecord{"move_off_the_screen", HEAD "2 move 3 99999\n",
                  "line 5: move needs two pixel coordinates"},
        BadRecord{"unknown_device", HEAD "2 device mouse\n",
                  "line 5: device must be 'pad' or 'keyboard', found 'mouse'"},
        BadRecord{"unknown_word", HEAD "2 jump\n", "line 5: unknown word 'jump'"},
        BadRecord{"no_word", HEAD "2\n", "line 5: a word expected after the frame number"},
        BadRecord{"end_with_more", HEAD "2 end now\n", "line 5: usage: <frame> end"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace

// A record whose game died: no end line, perhaps half a last line. It is
// read up to its last whole line and ends at the last frame that names.
struct CutRecord {
  const char* label;
  const char* text;
  // The frame of the last whole line, which stands in for the missing end line.
  unsigned long end;
  // Events in the lines that were kept; step lines do not count.
  size_t events;
};

class CutRecordTest : public testing::TestWithParam<CutRecord> {};

// Parsing must succeed here, unlike for the damaged records; the cut flag is what tells the caller
// that the end was not written.
TEST_P(CutRecordTest, ReplaysUpToItsLastWholeLine) {
  csInputRecording rec;
  std::string error;
  ASSERT_TRUE(csParseRecording(GetParam().text, rec, error)) << error;
  EXPECT_TRUE(rec.cut);
  EXPECT_EQ(rec.end, GetParam().end);
  EXPECT_EQ(rec.events.size(), GetParam().events);
}

// A line counts as whole when its newline is there. "7 key do" is dropped, so the record ends at
// frame 5 with one event. "6 step 1" would parse as a 1 ms step, but it has no newline and is
// dropped too, leaving frame 3. With "2 ke" dropped, just HEAD's step remains: frame 1 and no
// events.
INSTANTIATE_TEST_SUITE_P(
    Files, CutRecordTest,
    testing::Values(CutRecord{"after_a_whole_line", HEAD "5 key down s\n", 5, 1},
                    CutRecord{"in_the_middle_of_a_line", HEAD "5 key down s\n7 key do", 5, 1},
                    // Half a line that would still read ("1 step 1" of "1 step 16").
                    CutRecord{"half_a_line_that_reads", HEAD "3 key down s\n6 step 1", 3, 1},
                    CutRecord{"right_after_the_first_step", HEAD "2 ke", 1, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// A plain TEST can share the name CutRecordTest because the parameterized suite is registered with
// its prefix, as Files/CutRecordTest.
TEST(CutRecordTest, AWholeRecordIsNotCut) {
  csInputRecording rec;
  std::string error;
  ASSERT_TRUE(csParseRecording(HEAD "5 key down s\n9 end\n", rec, error)) << error;
  EXPECT_FALSE(rec.cut);
  // The end comes from the end line, 9, and not from the last event, which is on frame 5.
  EXPECT_EQ(rec.end, 9u);
}

TEST(InputRecordingTest, TheHeaderNamesTheDataSetAndVersionWhenGiven) {
  csInputRecording rec;
  std::string error;
  std::string made = csFormatRecordHeader(3, 640, 480, "0123456789abcdef", "0.2") +
                     csFormatRecordStep(1, 16) + csFormatRecordEnd(2);
  ASSERT_TRUE(csParseRecording(made, rec, error)) << error;
  EXPECT_EQ(rec.dataSet, "0123456789abcdef");
  EXPECT_EQ(rec.version, "0.2");
  // An older record without them still reads, naming nothing.
  ASSERT_TRUE(csParseRecording(HEAD "2 end\n", rec, error)) << error;
  // The same rec held the names from the parse above, so the parser has to reset these fields and
  // not merely leave them untouched when their lines are absent.
  EXPECT_EQ(rec.dataSet, "");
  EXPECT_EQ(rec.version, "");
  EXPECT_FALSE(csParseRecording(HEAD "data\n2 end\n", rec, error));
  // The line also lacks its value, but its place after the first frame is what gets reported.
  EXPECT_EQ(error, "line 5: 'data' belongs before the first frame");
}
