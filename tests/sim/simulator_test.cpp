// Programs run on the engines, each with the outputs and events files it must give,
// worked out by hand tick by tick. A wait of 0.0005 s is one tick (1.024 steps of
// 1/2048 s, rounded), of 0.001 s two ticks, of 0.015625 s one coarse step of 32 ticks;
// `ramp 0.001953125, 4` is four steps of one tick.
#include "sim/simulator.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sim/event_csv.hpp"
#include "sim/output_csv.hpp"
#include "sim/program.hpp"
#include "support/unrolling.hpp"

namespace nimtor::sim {

// GoogleTest finds this by the namespace of its argument, so it stays in nimtor::sim, outside the
// unnamed namespace below; there the lookup would miss it and a failed comparison of endings would
// print in the library's fallback form. The ending comes out as its number.
void PrintTo(const EngineEnding& e, std::ostream* out) {
  *out << "{ending " << static_cast<int>(e.ending) << ", address " << e.address << ", tick "
       << e.tick << "}";
}

namespace {

constexpr std::string_view kCsvHeader = "tick,led1,led2,led3,led4,led5,led6,led7,led8,led9,aux\n";
// The engine column counts from 1; 0 stands for the run as a whole, as in the deadlock rows, whose
// address cell stays empty.
constexpr std::string_view kEventsHeader = "tick,engine,event,address\n";

struct Outcome {
  std::string csv;
  std::string events;
  RunResult result;
};

Outcome run(std::string_view source, const Options& options) {
  const test::Program program = test::assembleProgram(source);
  // The streams come before the writers because locals are destroyed in reverse order: an
  // OutputCsv writes the rows it still holds to its stream when it goes, so the stream must
  // outlive it.
  std::ostringstream csv;
  std::ostringstream events;
  OutputCsv csvWriter(csv);
  EventCsv eventWriter(events);
  Fanout both({&csvWriter, &eventWriter});
  Outcome r;
  r.result = simulate(program.words, program.starts, options, both);
  // Both writers are still alive here, so the text is whole only if the end of a run makes them
  // hand over their rows; rows held back until a destructor would be absent from the comparison.
  r.csv = csv.str();
  r.events = events.str();
  return r;
}

// Options for a run of s seconds with rd preset and external triggers at the given times, also in
// seconds. One second is 2048 ticks: 0.0015 s makes tick 3 the last one (3.072 rounded down), and
// a trigger at 0.01 s, 20.48 ticks, comes at tick 20. No budget is set here; the tests that want
// one add it to the result.
Options seconds(double s, std::uint8_t rd = 0, std::vector<double> triggerAt = {}) {
  Options o;
  o.seconds = s;
  o.rd = rd;
  o.triggerAt = std::move(triggerAt);
  return o;
}

// One program with the exact files it must give. The statements between waits take no time, so a
// tick can hold many of them: in the first case ld, add and set_pwm all run before the second
// wait, 250 + 10 wraps to 4 in eight bits, and the row for tick 1 shows 4. Engines take the
// segments in name order, at most three of them.
struct Case {
  std::string_view name;
  std::string_view source;
  Options options;
  // Tick 0 has a row even when nothing is lit; a later tick has one when its final levels differ
  // from the row before. In the case of ramps held at 255, tick 3 has none because 255 stays 255,
  // and tick 4 shows 2: the ramp's last step and the set_pwm 2 after it fall in the same tick, and
  // the row gives what is left at its end.
  std::string_view csv;     // rows after the header
  // Events stand in the order they happen, which within a tick need not be engine order: in the
  // case of waiting for two engines, engine 3 sends the last trigger and ends at tick 2, and
  // engine 1, freed by it, ends after that. The address is the statement's place in the whole
  // program, in hex, so the 18th word of the first case is 11. An end with the i flag gives an
  // interrupt row and then an end row, both at one address.
  std::string_view events;  // rows after the header
};

// clang-format off
const Case kCases[] = {
    {"arithmetic and set_pwm", R"(
.segment a
        mux_sel 1
        set_pwm 7
        wait    0.0005
        ld      ra, 250
        add     ra, 10          ; wraps to 4
        set_pwm ra
        wait    0.0005
        sub     ra, 5           ; wraps to 255
        set_pwm ra
        wait    0.0005
        ld      rb, 3
        ld      rc, 10
        add     ra, rb, rc      ; 13
        set_pwm ra
        wait    0.0005
        sub     ra, rb, rc      ; 3 - 10 wraps to 249
        set_pwm ra
        end
)",
     seconds(1),
     "0,7,0,0,0,0,0,0,0,0,0\n"
     "1,4,0,0,0,0,0,0,0,0,0\n"
     "2,255,0,0,0,0,0,0,0,0,0\n"
     "3,13,0,0,0,0,0,0,0,0,0\n"
     "4,249,0,0,0,0,0,0,0,0,0\n",
     "4,1,end,11\n"},

    {"rd starts at the value given", R"(
.segment a
        mux_sel 9
        set_pwm rd
        add     rc, rd, rd      ; rc is shared and starts at 0
        wait    0.0005
        set_pwm rc
        end
)",
     seconds(1, 100),
     "0,0,0,0,0,0,0,0,0,100,0\n"
     "1,0,0,0,0,0,0,0,0,200,0\n",
     "1,1,end,05\n"},

    {"wait at both prescales", R"(
.segment a
        mux_sel 2
        set_pwm 1
        wait    0.015625        ; one coarse step: 32 ticks
        set_pwm 2
        wait    0.001
        set_pwm 3
        end
)",
     seconds(1),
     "0,0,1,0,0,0,0,0,0,0,0\n"
     "32,0,2,0,0,0,0,0,0,0,0\n"
     "34,0,3,0,0,0,0,0,0,0,0\n",
     "34,1,end,06\n"},

    {"ramps held at 255 and at 0", R"(
.segment a
        mux_sel 1
        set_pwm 253
        ramp    0.001953125, 4  ; 254 255 255 255
        set_pwm 2
        ramp    0.001953125, -4 ; 1 0 0 0
        end
)",
     seconds(1),
     "0,253,0,0,0,0,0,0,0,0,0\n"
     "1,254,0,0,0,0,0,0,0,0,0\n"
     "2,255,0,0,0,0,0,0,0,0,0\n"
     "4,2,0,0,0,0,0,0,0,0,0\n"
     "5,1,0,0,0,0,0,0,0,0,0\n"
     "6,0,0,0,0,0,0,0,0,0,0\n",
     "8,1,end,05\n"},

    {"ramp with variables", R"(
.segment a
        mux_sel 3
        ld      ra, 34          ; its low 5 bits: 2 ticks a step
        ld      rb, 2
        ramp    ra, 0, +rb      ; up at 2 and 4
        ld      rc, 0
        ramp    ra, 0, -rc      ; no steps: a wait of 2 ticks
        ramp    ra, 0, -rb      ; down at 8 and 10
        ld      ra, 1
        ramp    ra, 1, +rb      ; coarse: up at 42 and 74
        end
)",
     seconds(1),
     "0,0,0,0,0,0,0,0,0,0,0\n"
     "2,0,0,1,0,0,0,0,0,0,0\n"
     "4,0,0,2,0,0,0,0,0,0,0\n"
     "8,0,0,1,0,0,0,0,0,0,0\n"
     "10,0,0,0,0,0,0,0,0,0,0\n"
     "42,0,0,1,0,0,0,0,0,0,0\n"
     "74,0,0,2,0,0,0,0,0,0,0\n",
     "74,1,end,09\n"},

    {"ramps of step time 0 take no time", R"(
.segment a
        mux_sel 1
        ramp    0, 5
        wait    0.0005
        ramp    0, -9           ; held at 0
        wait    0.0005
        set_pwm 250
        ramp    0, 10           ; held at 255
        wait    0.0005
        ld      ra, 32          ; low 5 bits 0
        ld      rb, 3
        set_pwm 1
        ramp    ra, 1, +rb
        end
)",
     seconds(1),
     "0,5,0,0,0,0,0,0,0,0,0\n"
     "1,0,0,0,0,0,0,0,0,0,0\n"
     "2,255,0,0,0,0,0,0,0,0,0\n"
     "3,4,0,0,0,0,0,0,0,0,0\n",
     "3,1,end,0C\n"},

    {"branch runs its body n+1 times", R"(
.segment a
        mux_sel 1
loop:   add     ra, 1
        set_pwm ra
        wait    0.0005
        branch  2, loop
        end
)",
     seconds(1),
     "0,1,0,0,0,0,0,0,0,0,0\n"
     "1,2,0,0,0,0,0,0,0,0,0\n"
     "2,3,0,0,0,0,0,0,0,0,0\n",
     "3,1,end,05\n"},

    {"nested loops restart the inner count", R"(
.segment a
        mux_sel 1
outer:
inner:  add     ra, 1
        branch  1, inner
        set_pwm ra
        wait    0.0005
        branch  2, outer
        end
)",
     seconds(1),
     "0,2,0,0,0,0,0,0,0,0,0\n"
     "1,4,0,0,0,0,0,0,0,0,0\n"
     "2,6,0,0,0,0,0,0,0,0,0\n",
     "3,1,end,06\n"},

    {"branch x keeps the count it read first", R"(
.segment a
        mux_sel 1
        ld      rb, 1
loop:   add     ra, 1
        set_pwm ra
        wait    0.0005
        add     rb, 1           ; 2 when the branch first reads it
        branch  rb, loop
        end
)",
     seconds(1),
     "0,1,0,0,0,0,0,0,0,0,0\n"
     "1,2,0,0,0,0,0,0,0,0,0\n"
     "2,3,0,0,0,0,0,0,0,0,0\n",
     "3,1,end,07\n"},

    {"branch 0 loops until time runs out; the last tick still runs", R"(
.segment a
        mux_sel 1
loop:   add     ra, 1
        set_pwm ra
        wait    0.0005
        branch  0, loop
)",
     seconds(0.001),  // 2.048 ticks
     "0,1,0,0,0,0,0,0,0,0,0\n"
     "1,2,0,0,0,0,0,0,0,0,0\n"
     "2,3,0,0,0,0,0,0,0,0,0\n",
     ""},

    {"jumps taken and not taken", R"(
.segment a
        mux_sel 1
        ld      ra, 3
        ld      rb, 5
        jne     ra, rb, a1      ; taken
        add     rc, 100
        add     rc, 100
        add     rc, 100
a1:     je      ra, rb, a2      ; not taken
        add     rc, 1
a2:     jl      ra, rb, a3      ; taken
        add     rc, 2
a3:     jge     ra, rb, a4      ; not taken
        add     rc, 4
a4:     je      ra, ra, a5      ; taken
        add     rc, 8
a5:     jne     ra, ra, a6      ; not taken
        add     rc, 16
a6:     jl      rb, ra, a7      ; not taken
        add     rc, 32
a7:     jge     rb, ra, a8      ; taken
        add     rc, 64
a8:     jge     ra, ra, a9      ; taken: equal
        add     rc, 128
a9:     jl      ra, ra, a10     ; not taken: equal
        sub     rc, 1
a10:    set_pwm rc              ; 1 + 4 + 16 + 32 - 1
        end
)",
     seconds(1),
     "0,52,0,0,0,0,0,0,0,0,0\n",
     "0,1,end,1A\n"},

    {"rst goes back to the start; segments run in name order", R"(
.segment b
        mux_sel 2
        set_pwm 99
        end
.segment a
        mux_sel 1
        add     ra, 1
        set_pwm ra
        wait    0.0005
        rst
)",
     seconds(0.0015),  // 3.072 ticks
     "0,1,99,0,0,0,0,0,0,0,0\n"
     "1,2,99,0,0,0,0,0,0,0,0\n"
     "2,3,99,0,0,0,0,0,0,0,0\n"
     "3,4,99,0,0,0,0,0,0,0,0\n",
     "0,2,end,02\n"},

    {"a fourth segment runs on no engine", R"(
.segment zz
        mux_sel 4
        set_pwm 4
        end
.segment b
        mux_sel 2
        set_pwm 2
        end
.segment a
        mux_sel 1
        set_pwm 1
        end
.segment c
        mux_sel 3
        set_pwm 3
        end
)",
     seconds(1),
     "0,1,2,3,0,0,0,0,0,0,0\n",
     "0,1,end,08\n"
     "0,2,end,05\n"
     "0,3,end,0B\n"},

    {"int and end with each flag", R"(
.segment a
        mux_sel 1
        set_pwm 10
        int
        end
.segment b
        mux_sel 2
        set_pwm 20
        end     i
.segment c
        mux_sel 3
        set_pwm 30
        wait    0.0005
        end     r
)",
     seconds(1),
     "0,10,20,30,0,0,0,0,0,0,0\n"
     "1,10,20,0,0,0,0,0,0,0,0\n",
     "0,1,interrupt,02\n"
     "0,1,end,03\n"
     "0,2,interrupt,06\n"
     "0,2,end,06\n"
     "1,3,end,0A\n"},

    {"end i, r", R"(
.segment a
        mux_sel 1
        set_pwm 50
        wait    0.0005
        end     i, r
)",
     seconds(1),
     "0,50,0,0,0,0,0,0,0,0,0\n"
     "1,0,0,0,0,0,0,0,0,0,0\n",
     "1,1,interrupt,03\n"
     "1,1,end,03\n"},

    {"a trigger latched before the wait", R"(
.segment a
        mux_sel 1
        wait    0.0005
        trigger w2
        set_pwm 1
        end
.segment b
        trigger s1
        end
)",
     seconds(1),
     "0,0,0,0,0,0,0,0,0,0,0\n"
     "1,1,0,0,0,0,0,0,0,0,0\n",
     "0,2,end,06\n"
     "1,1,end,04\n"},

    {"a trigger sent to oneself passes at once", R"(
.segment a
        mux_sel 1
        trigger w1, s1
        set_pwm 5
        end
.segment b
        end                     ; after engine 1's end, not before
)",
     seconds(1),
     "0,5,0,0,0,0,0,0,0,0,0\n",
     "0,1,end,03\n"
     "0,2,end,04\n"},

    {"waiting for two engines", R"(
.segment a
        mux_sel 1
        trigger w23
        set_pwm 1
        end
.segment b
        trigger s1
        end
.segment c
        wait    0.001
        trigger s1
        end
)",
     seconds(1),
     "0,0,0,0,0,0,0,0,0,0,0\n"
     "2,1,0,0,0,0,0,0,0,0,0\n",
     "0,2,end,05\n"
     "2,3,end,08\n"
     "2,1,end,03\n"},

    {"two sources, one latched when the trigger runs; the wait uses both up", R"(
.segment a
        mux_sel 1
        wait    0.0005          ; engine 2's trigger comes at tick 0
        trigger w23             ; tick 1: 2 latched, 3 not yet
        set_pwm 1               ; tick 2, when engine 3's comes
        trigger w2              ; 2 was used up: waits for the next one
        set_pwm 2
        end
.segment b
        trigger s1
        wait    0.002           ; 4 ticks
        trigger s1
        end
.segment c
        wait    0.001
        trigger s1
        end
)",
     seconds(1),
     "0,0,0,0,0,0,0,0,0,0,0\n"
     "2,1,0,0,0,0,0,0,0,0,0\n"
     "4,2,0,0,0,0,0,0,0,0,0\n",
     "2,3,end,0D\n"
     "4,2,end,0A\n"
     "4,1,end,06\n"},

    {"the external trigger and an engine, in either order", R"(
.segment a
        mux_sel 1
        trigger w3e             ; engine 3 at tick 1, e at tick 3
        set_pwm 1
        end
.segment b
        mux_sel 2
        trigger w3e             ; e at tick 3 stays latched until engine 3's at tick 5
        set_pwm 2
        end
.segment c
        wait    0.0005
        trigger s1
        wait    0.002
        trigger s2
        end
)",
     seconds(1, 0, {0.0015}),  // 3.07 ticks: tick 3
     "0,0,0,0,0,0,0,0,0,0,0\n"
     "3,1,0,0,0,0,0,0,0,0,0\n"
     "5,1,2,0,0,0,0,0,0,0,0\n",
     "3,1,end,03\n"
     "5,3,end,0C\n"
     "5,2,end,07\n"},

    {"a trigger that sends and waits sends first, and once", R"(
.segment a
        mux_sel 1
        trigger w2, s2e         ; engine 2 latched and a signal at tick 0, then a wait
        set_pwm 1
        end
.segment b
        wait    0.001
        trigger w1, s1          ; engine 1's is latched: passes at once
        end
)",
     seconds(1),
     "0,0,0,0,0,0,0,0,0,0,0\n"
     "2,1,0,0,0,0,0,0,0,0,0\n",
     "0,1,signal,01\n"
     "2,2,end,06\n"
     "2,1,end,03\n"},

    {"a source latched twice counts once; a latch not waited for stays", R"(
.segment a
        mux_sel 1
        wait    0.0005          ; by then engine 2 has sent twice, engine 3 once
        trigger w2              ; passes, and uses up 2 only
        trigger w3              ; passes
        set_pwm 1
        trigger w2              ; the second send was the same latch: waits for ever
        set_pwm 2
        end
.segment b
        trigger s1
        trigger s1
        end
.segment c
        trigger s1
        end
)",
     seconds(1),
     "0,0,0,0,0,0,0,0,0,0,0\n"
     "1,1,0,0,0,0,0,0,0,0,0\n",
     "0,2,end,0A\n"
     "0,3,end,0C\n"
     "1,0,deadlock,\n"},

    {"engine 3 frees engines 1 and 2 in the same tick", R"(
.segment a
        mux_sel 1
        trigger w3
        set_pwm 1
        end
.segment b
        mux_sel 2
        trigger w3
        set_pwm 2
        end
.segment c
        mux_sel 3
        wait    0.0005
        trigger s12
        set_pwm 3
        end
)",
     seconds(1),
     "0,0,0,0,0,0,0,0,0,0,0\n"
     "1,1,2,3,0,0,0,0,0,0,0\n",
     "1,3,end,0C\n"
     "1,1,end,03\n"
     "1,2,end,07\n"},

    {"the external trigger at a given time", R"(
.segment a
        mux_sel 1
        trigger we
        set_pwm 200
        trigger se
        end
.segment b
        mux_sel 2
        trigger we
        set_pwm 100
        end
)",
     seconds(1, 0, {0.01}),  // 20.48 ticks: tick 20
     "0,0,0,0,0,0,0,0,0,0,0\n"
     "20,200,100,0,0,0,0,0,0,0,0\n",
     "20,1,signal,03\n"
     "20,1,end,04\n"
     "20,2,end,08\n"},

    {"deadlock", R"(
.segment a
        mux_sel 1
        set_pwm 7
        trigger w2
        end
.segment b
        wait    0.001
        trigger w1
        end
)",
     seconds(1),
     "0,7,0,0,0,0,0,0,0,0,0\n",
     "2,0,deadlock,\n"},

    {"deadlock once the last external trigger has come", R"(
.segment a
        trigger w2              ; engine 2 does not exist
        end
)",
     seconds(1, 0, {0.001}),
     "0,0,0,0,0,0,0,0,0,0,0\n",
     "2,0,deadlock,\n"},

    {"no deadlock while an external trigger is due, even after the run", R"(
.segment a
        trigger we
        end
)",
     seconds(0.01, 0, {20}),
     "0,0,0,0,0,0,0,0,0,0,0\n",
     ""},

    {"mux_sel of aux and of none; two engines on one LED", R"(
.segment a
        mux_sel 16
        set_pwm 40
        wait    0.0005
        mux_sel 0
        wait    0.0005
        mux_sel 5               ; engine 1 wins LED 5
        wait    0.0005
        mux_clr                 ; LED 5 is engine 2's again
        end
.segment b
        mux_sel 5
        set_pwm 90
        wait    0.002
        end
)",
     seconds(1),
     "0,0,0,0,0,90,0,0,0,0,40\n"
     "1,0,0,0,0,90,0,0,0,0,0\n"
     "2,0,0,0,0,40,0,0,0,0,0\n"
     "3,0,0,0,0,90,0,0,0,0,0\n",
     "3,1,end,08\n"
     "4,2,end,0C\n"},

    {"a map table walked past both ends and out of the memory", R"(
.segment a
top:    set_pwm 255
        mux_ld_end t2
        mux_map_start t0        ; LED 1
        wait    0.0005
        mux_map_next            ; LED 2: bit 9 drives nothing
        wait    0.0005
        mux_map_next            ; LED 3
        wait    0.0005
        mux_map_next            ; past the end: back to the start, LED 1
        wait    0.0005
        mux_map_prev            ; before the start: the end, LED 3
        wait    0.0005
        mux_ld_prev             ; row t1, nothing activated
        wait    0.0005
        mux_map_prev            ; t0: LED 1
        wait    0.0005
        mux_map_addr top        ; set_pwm 255 is 40FF: LEDs 1 to 8
        wait    0.0005
        mux_map_prev            ; row -1: nothing
        wait    0.0005
        mux_map_addr last       ; LED 9
        wait    0.0005
        mux_map_next            ; row 60, outside the memory: nothing
        wait    0.0005
        mux_map_prev            ; 5F: LED 9
        end
t0:     dw      1b
t1:     dw      1000000010b
t2:     dw      100b
        ds      66
last:   dw      100000000b
)",
     seconds(1),
     "0,255,0,0,0,0,0,0,0,0,0\n"
     "1,0,255,0,0,0,0,0,0,0,0\n"
     "2,0,0,255,0,0,0,0,0,0,0\n"
     "3,255,0,0,0,0,0,0,0,0,0\n"
     "4,0,0,255,0,0,0,0,0,0,0\n"
     "6,255,0,0,0,0,0,0,0,0,0\n"
     "7,255,255,255,255,255,255,255,255,0,0\n"
     "8,0,0,0,0,0,0,0,0,0,0\n"
     "9,0,0,0,0,0,0,0,0,255,0\n"
     "10,0,0,0,0,0,0,0,0,0,0\n"
     "11,0,0,0,0,0,0,0,0,255,0\n",
     "11,1,end,19\n"},

    {"the table set up without activating it", R"(
.segment a
        set_pwm 255
        mux_ld_start t1
        mux_ld_end t3
        mux_ld_addr t3          ; nothing driven yet
        wait    0.0005
        mux_map_next            ; past the end: t1, LED 2
        wait    0.0005
        mux_ld_next             ; t2, still LED 2
        wait    0.0005
        mux_map_next            ; t3: LED 4
        end
t1:     dw      10b
t2:     dw      100b
t3:     dw      1000b
)",
     seconds(1),
     "0,0,0,0,0,0,0,0,0,0,0\n"
     "1,0,255,0,0,0,0,0,0,0,0\n"
     "3,0,0,0,255,0,0,0,0,0,0\n",
     "3,1,end,0A\n"},

    {"9C61 runs as mux_map_start 61, not as ld rd, 97", R"(
.segment a
        mux_sel 1
        set_pwm 8
        dw      09C61h          ; no map row at 61: nothing driven
        wait    0.0005
        set_pwm rd
        mux_sel 2
        end
)",
     seconds(1, 50),
     "0,0,0,0,0,0,0,0,0,0,0\n"
     "1,0,50,0,0,0,0,0,0,0,0\n",
     "1,1,end,06\n"},

    {"ld rd, 3 gives the word of mux_map_start 03 and runs as that", R"(
.segment a
        set_pwm 60
        ld      rd, 3           ; LEDs 1 and 2
        end
        dw      11b
)",
     seconds(1),
     "0,60,60,0,0,0,0,0,0,0,0\n",
     "0,1,end,02\n"},

    {"no instruction", R"(
.segment a
        mux_sel 1
        set_pwm 3
        dw      0C001h
)",
     seconds(1),
     "0,3,0,0,0,0,0,0,0,0,0\n",
     "0,1,no-instruction,02\n"},

    {"past the end of the memory", R"(
        ds      93
.segment a
        mux_sel 1
        set_pwm 4
        wait    0.0005
)",
     seconds(1),
     "0,4,0,0,0,0,0,0,0,0,0\n",
     "1,1,past-end,60\n"},

    {"a branch target outside the memory", R"(
.segment a
        mux_sel 1
        set_pwm 4
        dw      0A07Fh          ; branch 0 to 7F
)",
     seconds(1),
     "0,4,0,0,0,0,0,0,0,0,0\n",
     "0,1,past-end,7F\n"},

    {"spins", R"(
.segment a
        mux_sel 1
        set_pwm 9
loop:   branch  rc, loop        ; rc is 0: forever, and no time passes
)",
     seconds(1),
     "0,9,0,0,0,0,0,0,0,0,0\n",
     "0,1,spins,02\n"},

    {"no segment: no engine", R"(
        mux_sel 1
        set_pwm 9
        end
)",
     seconds(1),
     "0,0,0,0,0,0,0,0,0,0,0\n",
     ""},
};
// clang-format on

TEST(Simulator, OutputsAndEvents) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Outcome r = run(c.source, c.options);
    // Whole texts are compared, so an extra row, a missing one or one out of order fails just as a
    // wrong value does.
    EXPECT_EQ(r.csv, std::string(kCsvHeader) + std::string(c.csv));
    EXPECT_EQ(r.events, std::string(kEventsHeader) + std::string(c.events));
  }
}

// A run with the state it must leave behind, where Case checks the files. An engine that stopped
// keeps the tick it stopped at, while one still waiting or running carries the run's last tick: in
// the deadlock below engine 1 has waited since tick 0 but is listed with tick 2, when engine 2
// starts its own wait.
struct Ended {
  std::string_view name;
  std::string_view source;
  Options options;
  // Where the run stopped, not the time asked for: one second is 2048 ticks, yet the deadlock ends
  // at 2.
  std::int64_t lastTick;
  RunEnd end;
  // True for a deadlock and for a run with an engine that met a word that is no instruction, spun
  // or left the memory. Running out of time is no error, even with an engine still waiting for a
  // trigger.
  bool errors;
  // Engine 1 first, one entry for each segment that got an engine; empty when the source has no
  // segment. The address is where the engine stood: the wait or trigger it was held in, the end it
  // ran, or the place it jumped to. A branch target counts from the engine's start, so 7F in a
  // segment starting at 01 gives 80.
  std::vector<EngineEnding> engines;
};

// In the first row 0.01 s is 20.48 ticks, so the last tick is 20. Engine 1 passes its wait of two
// ticks ten times, and at tick 20 rst takes it back to the wait at 00, where it is found running;
// engine 2 has waited at 02 since tick 0.
TEST(Simulator, HowTheRunAndEachEngineEnded) {
  // clang-format off
  const Ended kEnded[] = {
      {"time runs out inside a wait and a trigger wait", R"(
.segment a
        wait    0.001
        rst
.segment b
        trigger w1
)",
       seconds(0.01), 20, RunEnd::TimeUp, false,
       {{Ending::Running, 0x00, 20}, {Ending::WaitingForTriggers, 0x02, 20}}},
      {"every engine stopped", R"(
.segment a
        wait    0.001
        end
.segment b
        dw      0C001h
.segment c
        dw      0C001h
)",
       seconds(1), 2, RunEnd::AllStopped, true,
       {{Ending::Ended, 0x01, 2}, {Ending::NoInstruction, 0x02, 0},
        {Ending::NoInstruction, 0x03, 0}}},
      {"deadlock", R"(
.segment a
        trigger w2
.segment b
        wait    0.001
        trigger w1
)",
       seconds(1), 2, RunEnd::Deadlock, true,
       {{Ending::WaitingForTriggers, 0x00, 2}, {Ending::WaitingForTriggers, 0x02, 2}}},
      {"spins and past-end", R"(
.segment a
loop:   branch  0, loop
.segment b
        wait    0.0005
        dw      0A07Fh          ; branch 0 to 7F from 01
)",
       seconds(1), 1, RunEnd::AllStopped, true,
       {{Ending::Spins, 0x00, 0}, {Ending::PastEnd, 0x80, 1}}},
      {"no engine", "", seconds(1), 0, RunEnd::AllStopped, false, {}},
  };
  // clang-format on
  for (const Ended& c : kEnded) {
    SCOPED_TRACE(c.name);
    const Outcome r = run(c.source, c.options);
    EXPECT_EQ(r.result.lastTick, c.lastTick);
    EXPECT_EQ(r.result.end, c.end);
    EXPECT_EQ(r.result.errors, c.errors);
    EXPECT_EQ(r.result.engines, c.engines);
  }
}

// Counts statements, to pin the spin limit exactly.
struct StatementCount : Observer {
  // Includes the mux_sel, which runs once; the loop's add and branch make up the other 99,999.
  std::int64_t count = 0;
  void statement(const StatementRun&) override { ++count; }
};

// The loop has no wait, so time cannot move past tick 0 while it goes round; a count of statements
// is what ends it. Adding to ra shows that changing a variable does not save the engine.
TEST(Simulator, SpinsAfterExactlyOneHundredThousandStatements) {
  const test::Program program = test::assembleProgram(R"(
.segment a
        mux_sel 1
loop:   add     ra, 1
        branch  0, loop
)");
  StatementCount counter;
  const RunResult result = simulate(program.words, program.starts, seconds(1), counter);
  EXPECT_EQ(counter.count, 100000);
  ASSERT_EQ(result.engines.size(), 1u);
  // After mux_sel, add (01) and branch (02) alternate: the 100,000th statement is an add,
  // so the engine stops before the branch.
  EXPECT_EQ(result.engines[0].ending, Ending::Spins);
  // The address names the statement due next, not the last one run.
  EXPECT_EQ(result.engines[0].address, 0x02);
}

// The rows of a CSV text (header kept) whose first cell, the tick, is at most `lastTick`.
std::string rowsUpTo(std::string_view text, std::int64_t lastTick) {
  std::string kept;
  std::istringstream in{std::string(text)};
  std::string line;
  // The first pass takes the header without reading a number: std::stoll would throw on the word
  // tick. On the other lines it stops at the first comma, so 12,0,255 is read as 12. getline drops
  // the line end, so it is put back for the result to match the writers' text.
  for (bool header = true; std::getline(in, line); header = false)
    if (header || std::stoll(line) <= lastTick) (kept += line) += '\n';
  return kept;
}

// A budget stops a run between ticks, once the ticks visited and statements run reach it;
// what the run gave up to there is what it gives without one. A run that ends in the tick
// that spends its budget ends as it would without one.
TEST(Simulator, BudgetStopsARunBetweenTicks) {
  // Work done by the end of ticks 0, 1, 2, 3: 1 + 3, then 1 + 2, 1 + 3, 1 + 2 more (4, 7,
  // 11, 14).
  constexpr std::string_view kSquare = R"(
.segment a
        mux_sel 1
loop:   set_pwm 255
        wait    0.0005
        set_pwm 0
        wait    0.0005
        branch  0, loop
)";
  constexpr std::string_view kEnds = R"(
.segment a
        mux_sel 2
        set_pwm 9
        wait    0.0005
        end
)";
  // Engine 1 runs 100,000 statements in tick 0: the tick is run whole, budget or not.
  constexpr std::string_view kSpins = R"(
.segment a
loop:   branch  0, loop
.segment b
        wait    0.001
        end
)";
  struct Row {
    std::string_view source;
    double seconds;
    std::int64_t budget;
    std::int64_t lastTick;
    RunEnd end;
  };
  // The budget is checked after a whole tick, so the work done can pass it. With 5, tick 0 leaves
  // 4, which is short, and tick 1 brings 7 and stops the run; with 4, tick 0 is enough. The kEnds
  // program does 4 and then 2: a budget of 6 is reached in the very tick in which its engine ends,
  // and the run counts as stopped by itself.
  const Row kRows[] = {
      {kSquare, 1, 1, 0, RunEnd::Budget},
      {kSquare, 1, 4, 0, RunEnd::Budget},
      {kSquare, 1, 5, 1, RunEnd::Budget},
      {kSquare, 1, 11, 2, RunEnd::Budget},
      {kSquare, 1, 12, 3, RunEnd::Budget},
      {kSquare, 0.0015, 14, 3, RunEnd::TimeUp},  // tick 3 is the last and spends it
      {kSquare, 0.0015, 1000, 3, RunEnd::TimeUp},
      {kEnds, 1, 6, 1, RunEnd::AllStopped},  // 1 + 3, then 1 + 1 in the last tick
      {kEnds, 1, 4, 0, RunEnd::Budget},
      {kSpins, 1, 1, 0, RunEnd::Budget},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(testing::Message()
                 << row.source << " for " << row.seconds << " s, budget " << row.budget);
    // The same options serve twice, and the run without a budget must come first, since a budget
    // once set stays in them.
    Options options = seconds(row.seconds);
    const Outcome whole = run(row.source, options);
    options.budget = row.budget;
    const Outcome cut = run(row.source, options);
    EXPECT_EQ(cut.result.lastTick, row.lastTick);
    EXPECT_EQ(cut.result.end, row.end);
    // The whole run's text, cut after the last tick, is the yardstick: a budget must not change a
    // row, drop one from the last tick or add an event of its own. For kSpins this keeps the spins
    // row of tick 0 and drops engine 2's end at tick 2.
    EXPECT_EQ(cut.csv, rowsUpTo(whole.csv, row.lastTick));
    EXPECT_EQ(cut.events, rowsUpTo(whole.events, row.lastTick));
    // A budget stop leaves engines where they stood, so their endings can differ from those of the
    // whole run; they are checked for one program below. A run that got to its own end must agree
    // in full.
    if (row.end != RunEnd::Budget) {
      EXPECT_EQ(cut.result.engines, whole.result.engines);
      EXPECT_EQ(cut.result.errors, whole.result.errors);
    }
  }
  // Engines still going when the budget is spent are running there.
  Options options = seconds(1);
  options.budget = 1;
  const Outcome spins = run(kSpins, options);
  // Engine 2 gets its turn in tick 0 although engine 1 has long spent the budget: it has begun the
  // wait at 01 and is listed as running, not as stopped.
  EXPECT_EQ(spins.result.engines,
            (std::vector<EngineEnding>{{Ending::Spins, 0x00, 0}, {Ending::Running, 0x01, 0}}));
}

struct Unrolled {
  Outcome outcome;
  // Greater than 0 when the simulator told part of the run as repeats. The texts cannot show that,
  // since they must be equal either way.
  int repeats = 0;
};

// The run as an observer that takes repeats is told it, unrolled.
Unrolled unrolled(std::string_view source, const Options& options) {
  // Does what run does, but both texts come from a single Unrolling observer, which writes out the
  // rounds that the repeats stand for. They must carry the same headers as run's texts, because
  // expectSameRun compares them as they are.
  const test::Program program = test::assembleProgram(source);
  test::Unrolling observer;
  const RunResult result = simulate(program.words, program.starts, options, observer);
  return {{observer.csv(), observer.eventsCsv(), result}, observer.repeats};
}

// Holds two tellings of a run against each other: the texts, the last tick, how it ended and where
// each engine stood. The endings need their own check, as a jump over many rounds has to move the
// engines' ticks on as well, which the rows may not show.
void expectSameRun(const Outcome& repeated, const Outcome& whole) {
  EXPECT_EQ(repeated.csv, whole.csv);
  EXPECT_EQ(repeated.events, whole.events);
  EXPECT_EQ(repeated.result.lastTick, whole.result.lastTick);
  EXPECT_EQ(repeated.result.end, whole.result.end);
  EXPECT_EQ(repeated.result.errors, whole.result.errors);
  EXPECT_EQ(repeated.result.engines, whole.result.engines);
}

// An observer that takes repeats is told the same run as one shown every tick.
TEST(Simulator, HandWorkedRunsTakenAsRepeats) {
  // The first test holds run to the hand-written rows, so agreement with it here ties the unrolled
  // text to those rows too. Whether a case was told with repeats is left open: many end after a
  // few ticks, before there is a round to repeat.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    expectSameRun(unrolled(c.source, c.options).outcome, run(c.source, c.options));
  }
}

// Runs that come round to a state they were in: told as repeats, they are the run tick by
// tick, to the engines' endings; a run that never comes round, or is kept from it, has none.
TEST(Simulator, RepeatingRunsAreTheRunTickByTick) {
  // One round is 512 ticks lit and 256 dark, 768 in all. 60 s is 122,880 ticks, exactly 160
  // rounds; 59.9 s is 122,675, which cuts the last one short. In 0.7 s, 1433 ticks, the first
  // return to the same state comes at tick 768 and leaves 665, too few for another round, so no
  // repeat is expected.
  constexpr std::string_view kSquare = R"(
.segment a
        mux_sel 1
loop:   set_pwm 255
        int
        wait    0.25
        set_pwm 0
        wait    0.125
        branch  0, loop
)";
  // Three engines in step by triggers, one with a count that comes round every 4 beats.
  constexpr std::string_view kBeats = R"(
.segment a
        mux_sel 1
beat:   trigger s23
        ramp    0.25, 255
        ramp    0.5, -255
        trigger w23
        branch  0, beat
.segment b
        mux_sel 2
l2:     trigger w1
        wait    0.0625
        ramp    0.2, 200
        set_pwm 0
        trigger s1
        branch  0, l2
.segment c
        mux_sel 3
        ld      ra, 0
        ld      rb, 4
l3:     trigger w1
        add     ra, 1
        jne     ra, rb, q
        ld      ra, 0
        set_pwm 255
        int
        wait    0.01
        set_pwm 0
q:      trigger s1
        branch  0, l3
)";
  // Loops within loops, one counted by a variable the loop changes, up to rd (with rd 0,
  // through all 256 values: longer than a minute).
  constexpr std::string_view kLoops = R"(
.segment a
        mux_sel 4
        ld      rb, 1
outer:  set_pwm rb
inner:  ramp    0.02, 20
        wait    0.003
        branch  2, inner
        set_pwm 0
        add     rb, 1
vloop:  wait    0.002
        branch  rb, vloop
        jne     rb, rd, more
        ld      rb, 1
more:   branch  0, outer
)";
  // A table walked row by row, round and round.
  constexpr std::string_view kTable = R"(
.segment a
        mux_ld_start t0
        mux_ld_end   t2
        mux_map_start t0
        set_pwm 200
walk:   wait    0.05
        mux_map_next
        branch  0, walk
t0:     dw      0000000000000001b
t1:     dw      0000000000000001b       ; the same LEDs, the next row
t2:     dw      0000000100000110b
)";
  // One engine stops early; the other counts round rc's 256 values, lit at 0 alone.
  constexpr std::string_view kCounter = R"(
.segment a
        mux_sel 5
        set_pwm 9
        wait    0.3
        end     i
.segment b
        mux_sel 6
up:     add     rc, 1
        jne     rc, rd, dark
        set_pwm 255
        wait    0.002
dark:   set_pwm 0
        wait    0.002
        branch  0, up
)";
  // Climbs ten levels a round and holds at 255: a round only once the ramp cannot climb.
  constexpr std::string_view kClimb = R"(
.segment a
        mux_sel 9
up:     ramp    0.1, 10
        branch  0, up
)";
  // Waits on the external trigger: a round only after the last one.
  constexpr std::string_view kExternal = R"(
.segment a
        mux_sel 7
top:    trigger we
        set_pwm 255
        wait    0.1
        set_pwm 0
        wait    0.1
        branch  0, top
.segment b
        mux_sel 8
b1:     ramp    0.04, 40
        ramp    0.04, -40
        branch  0, b1
)";
  struct Row {
    std::string_view name;
    std::string_view source;
    Options options;
    // Whether part of the run must be told as repeats. In kLoops, rd 5 makes rb go 1, 2, 3, 4 and
    // back to 1, a round of four passes; with rd 0 the way back takes longer than the run. kClimb
    // goes up ten levels a pass, so its level differs from pass to pass until 255 holds it after
    // 26 passes, about 2.6 s of the 10.
    bool repeats;
    RunEnd end = RunEnd::TimeUp;
  };
  // Budgets spent some rounds in.
  const auto budget = [](Options options, std::int64_t work) {
    // Changes its own copy of the options, so it can wrap a call of seconds inside a row.
    options.budget = work;
    return options;
  };
  // The budget rows stop inside the repeated part. The square wave costs 8 a round, two ticks
  // visited and six statements; tick 0 leaves 5 done, and the count reaches 501 at tick 47,616, 62
  // rounds later. A jump over rounds must charge their work too, or the run would go on past that
  // tick.
  const Row kRows[] = {
      {"a square wave", kSquare, seconds(60), true},
      {"a square wave, the last round cut short", kSquare, seconds(59.9), true},
      {"a square wave, under a round", kSquare, seconds(0.7), false},
      {"a square wave on a budget", kSquare, budget(seconds(60), 500), true, RunEnd::Budget},
      {"three engines in step", kBeats, seconds(60), true},
      {"three engines in step on a budget", kBeats, budget(seconds(60), 20000), true,
       RunEnd::Budget},
      {"loops in loops", kLoops, seconds(60, 5), true},
      {"loops in loops that never come round", kLoops, seconds(60, 0), false},
      {"a table round and round", kTable, seconds(20), true},
      {"a ramp climbing to the top", kClimb, seconds(10), true},
      {"an engine stopped, a counter", kCounter, seconds(30), true},
      {"the external trigger", kExternal, seconds(20, 0, {1, 2.5, 2.7}), true},
      {"the external trigger to the end", kExternal, seconds(3, 0, {0.5, 1, 1.5, 2, 2.5, 2.9}),
       false},
  };
  // With external triggers, the times still to come matter as much as the engines' state. When the
  // last is at 2.7 s, engine 1 ends up waiting for good and engine 2's ramps repeat alone for
  // about 17 s. When it is at 2.9 s, engine 1 is still in its two waits of 0.1 s as the 3 s run
  // out, so there is no round to tell.
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    const Unrolled r = unrolled(row.source, row.options);
    expectSameRun(r.outcome, run(row.source, row.options));
    // Without this, a simulator that showed each tick would pass the comparison above and the
    // repeats would go untested; the rows marked false catch a round claimed where there is none.
    EXPECT_EQ(r.repeats > 0, row.repeats);
    EXPECT_EQ(r.outcome.result.end, row.end);
  }
}

// Time jumps from one happening to the next: eleven days of waiting cost two ticks.
TEST(Simulator, LongWaitsCostNothing) {
  // A million seconds are 2,048,000,000 ticks, and the trigger comes one second earlier, at
  // 999,999 times 2048 = 2,047,997,952. Visiting the ticks one by one would take some two thousand
  // million steps, so a run that finishes quickly is part of what the test shows.
  const Outcome r = run(R"(
.segment a
        mux_sel 1
        trigger we
        set_pwm 9
        end
)",
                        seconds(1e6, 0, {999999}));
  EXPECT_EQ(r.csv, std::string(kCsvHeader) +
                       "0,0,0,0,0,0,0,0,0,0,0\n"
                       "2047997952,9,0,0,0,0,0,0,0,0,0\n");
  // The sole engine ends in the tick of the trigger, so the run stops 2048 ticks before the time
  // asked for.
  EXPECT_EQ(r.result.lastTick, 2047997952);
}

// Two ways from seconds to ticks, both at 2048 a second: tickAt gives the nearest tick, while
// lastTickOf rounds down, so that a run does not go past the time asked for.
TEST(Simulator, TicksOfSeconds) {
  struct Row {
    double seconds;
    std::int64_t nearest;  // tickAt
    std::int64_t last;     // lastTickOf
  };
  // Halves go to the larger tick: 1.5 gives 2, and -0.5 gives 0, not -1. lastTickOf turns a time
  // before the start into 0, so -1 s gives 0 where tickAt gives -2048. At the far end both are
  // held: 1e9 s would be 2,048,000,000,000 ticks but gives 2,048,000,000.
  const Row kRows[] = {
      {0, 0, 0},
      {0.0002, 0, 0},          // 0.41 ticks
      {0.000244140625, 1, 0},  // half a tick rounds up
      {0.000732421875, 2, 1},  // 1.5 ticks
      {0.0007, 1, 1},          // 1.43 ticks
      {10, 20480, 20480},
      {-0.000244140625, 0, 0},  // -0.5 ticks rounds up to 0
      {-1, -2048, 0},
      {1e9, 2048000000, 2048000000},  // held at a million seconds
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.seconds);
    EXPECT_EQ(tickAt(r.seconds), r.nearest);
    EXPECT_EQ(lastTickOf(r.seconds), r.last);
  }
}

}  // namespace
}  // namespace nimtor::sim
